Sub Foo()
    A