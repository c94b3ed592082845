Attribute VB_Name = "modSupport"
Option Explicit



Sub Circle1()
    AddCommand "MV 1,2,3"
    AddCommand "TO @Höhe@"
    SendCommands
End Sub


Sub Foo()
    Dim H
    Foo "a", B, 3
End Sub
