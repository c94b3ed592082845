Sub Foo()
    Bad "a" "b"
End Sub
