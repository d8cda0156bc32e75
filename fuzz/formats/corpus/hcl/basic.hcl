# lead comment
foo = "bar"   # trailing
longer_key = 1.5
hex = 0x1F
oct = 017
neg = -3
list = [1, "two", true,]

service "web" "x" {
  port = 80
  tags = ["a"]
}
service "db" {
  interp = "${var.x("a")} and \"q\" ${lookup(m, "k")}"
}
obj = {
  a = 1
}
empty {}
text = <<EOF
hello
  world
EOF
ind = <<-EOT
    one
      two
    EOT
// end
