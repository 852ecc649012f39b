select * from t where b like '[!a-c]#?*' or b not like '[*]' -- comment
 /* block */