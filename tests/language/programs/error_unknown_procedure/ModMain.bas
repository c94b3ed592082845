Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    Speed 10
    Nowhere
    Speed 20
End Sub
