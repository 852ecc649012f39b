insert into [T] ([id],[Name]) 
  values (:p_id_0,:p_Name_0) 