// Copyright © 2031 Jane Roe <jane@example.com>


#include "cmd/root.h"

int main(int argc, char** argv) { return cmd::Execute(argc, argv); }
