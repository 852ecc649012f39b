create table [T] (
[id] Integer not null ,
[Name] Text(255),
CONSTRAINT pk_T PRIMARY KEY([id])
)