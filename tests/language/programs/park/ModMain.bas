Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    Park ""
    Park "100,100,50"
End Sub
