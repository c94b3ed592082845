Attribute VB_Name = "modSupport"
Option Explicit



Sub Probe()
    AddCommand "TC 1,2,3"
    AddCommand "TC 4,5,6"
    SendCommands
End Sub


Sub Approach()
    For K = 1 To 5 Step 2
        Move "0,0,10"
    Next K
    Park "HOME"
End Sub
