Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    Startup
    SPEED "50"
    For H = 1 to 5 Step 2
    Circle1
    Next H
    ' AddCommand "SP 1"
    Shutdown
End Sub
