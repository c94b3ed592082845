Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    WrtRpt "x", "yes"
End Sub
