Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    Startup
    Speed 50
    For I = 1 To 3
        Probe
        For J = 2 To 1
            Move "0,0,5"
        Next J
    Next I
    Clearance 5
    ' Move "9,9,9"

    Approach
    Shutdown
    Speed 1
End Sub
