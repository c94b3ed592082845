Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    Startup
    Manual
    ServoOff
    CalibChanger
    PlaneXY
    PlaneYZ
    PlaneZX
    LogFull
    LogPartial
    Polar
    Cartesian
    ReportOn
    ReportOff
    LogOn
    LogOff
    CsvOff
    Rfs
    Mmc
    Bilateral
    Limit
    Inch
    Metric
    RemeasureOn
    RemeasureOff
    NewRpt
    FormFeed
    SendCommands
    Shutdown
    Metric
End Sub
