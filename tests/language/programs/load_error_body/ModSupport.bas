Attribute VB_Name = "modSupport"
Option Explicit



Sub Good()
    Speed 2
End Sub


Sub Bad()
    Move "1,2,3" "4"
End Sub
