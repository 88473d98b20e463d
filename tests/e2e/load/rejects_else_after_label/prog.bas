x: else
