Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    TQString "IL"
    TQString "ME"
    Startup
    Circle1
    Plane1
    ' Circle1
    Shutdown
End Sub
