' only a comment

   
