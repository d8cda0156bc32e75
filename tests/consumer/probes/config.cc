// Uses tavrik::config: a registry that reads YAML.
#include <iostream>
#include <sstream>

#include "tavrik/config/pellan.h"

int main() {
  tavrik::config::Pellan cfg;
  cfg.SetConfigType("yaml");
  std::istringstream in("n: 1\n");
  if (cfg.ReadConfig(in)) return 1;
  std::cout << "config " << cfg.GetInt("n") << "\n";
  return 0;
}
