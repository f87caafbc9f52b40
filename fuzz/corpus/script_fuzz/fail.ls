tvFail(1)
put tvFail
put getProp([#a: [#b: 1]], #a)[1]
