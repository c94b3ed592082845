Attribute VB_Name = "modSupport"
Option Explicit



Sub Circle1()
    AddCommand "MF CIR1,4,10,10,0,0,0,1,20"
    AddCommand "PM @Circle; done@"
    SendCommands
End Sub


Sub Plane1()
    AddCommand "MF PLN1,2,0,0,0,0,0,1"
    SendCommands
End Sub
