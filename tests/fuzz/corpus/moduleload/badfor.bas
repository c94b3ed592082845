Sub Foo()
    For H = 1
    For
    ' For X
End Sub
