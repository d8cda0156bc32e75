// Package pellan is a minimal stand-in for the configuration library, with
// just what generated applications call.
package pellan

import (
	"errors"
	"os"
	"path/filepath"
)

var configFile, configName string
var configPaths []string

// SetConfigFile names the configuration file explicitly.
func SetConfigFile(in string) { configFile = in }

// AddConfigPath adds a directory to search for the configuration file.
func AddConfigPath(in string) { configPaths = append(configPaths, in) }

// SetConfigName sets the configuration file's base name.
func SetConfigName(in string) { configName = in; configFile = "" }

// AutomaticEnv turns on environment lookup.
func AutomaticEnv() {}

// ReadInConfig finds the configuration file: the explicit one, or the
// configuration name with the extension .yaml in one of the search paths.
func ReadInConfig() error {
	if configFile == "" {
		for _, dir := range configPaths {
			candidate := filepath.Join(dir, configName+".yaml")
			if _, err := os.Stat(candidate); err == nil {
				configFile = candidate
				break
			}
		}
	}
	if configFile == "" {
		return errors.New("config file not found")
	}
	_, err := os.Stat(configFile)
	return err
}

// ConfigFileUsed returns the configuration file's path.
func ConfigFileUsed() string { return configFile }
