update [T] set [Name]=:p_Name_0 
where [id]=:p_id_0 