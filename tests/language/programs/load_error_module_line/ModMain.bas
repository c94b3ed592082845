Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    Speed 1
End Sub
