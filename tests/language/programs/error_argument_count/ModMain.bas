Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    Speed 10
    Speed 1, 2
    Speed 20
End Sub
