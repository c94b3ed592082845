Attribute VB_Name = "modSupport"
Option Explicit

