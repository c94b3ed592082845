Attribute VB_Name = "modMain"
Option Explicit



Sub Main()
    AddCommand "SD 10"
    AddCommand "SD 20;AM 1,2,3"
    Inch
    Metric
    TQString "PM @Step 1; clamp@;OW"
    OpWait "Load part"
    OpWait "@Load part@"
    OpWait ""
    ReadPosition "P1"
    WrtCrt "Hello", 1
    WrtCrt "", 0
    WrtRpt "Result", 0
    WrtRpt "", 1
    AbortPartPg 3
    AbortPartPg "-1"
    Sleep 0
    AddCommand "ZZ"
End Sub
