Public X
