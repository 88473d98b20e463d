input 5; x
