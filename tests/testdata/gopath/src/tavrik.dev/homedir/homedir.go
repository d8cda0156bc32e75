// Package homedir is a minimal stand-in for the home-directory library.
package homedir

import (
	"errors"
	"os"
)

// Dir returns the user's home directory.
func Dir() (string, error) {
	if home := os.Getenv("HOME"); home != "" {
		return home, nil
	}
	return "", errors.New("home directory not found")
}
