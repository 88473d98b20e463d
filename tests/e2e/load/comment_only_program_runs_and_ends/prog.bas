' only

   
rem a comment
