// Package tavrik is a minimal stand-in for the command framework, with just
// what generated applications use, so that they can be compiled in tests.
package tavrik

import "fmt"

// Command is one command of an application.
type Command struct {
	Use   string
	Short string
	Long  string
	Run   func(cmd *Command, args []string)

	children   []*Command
	flags      *FlagSet
	persistent *FlagSet
}

var initializers []func()

// OnInitialize registers functions run before a command executes.
func OnInitialize(y ...func()) { initializers = append(initializers, y...) }

// AddCommand adds children to the command.
func (c *Command) AddCommand(cmds ...*Command) { c.children = append(c.children, cmds...) }

// Flags returns the command's local flags.
func (c *Command) Flags() *FlagSet {
	if c.flags == nil {
		c.flags = &FlagSet{}
	}
	return c.flags
}

// PersistentFlags returns the flags inherited by the command's children.
func (c *Command) PersistentFlags() *FlagSet {
	if c.persistent == nil {
		c.persistent = &FlagSet{}
	}
	return c.persistent
}

// Execute runs the initializers and the command's action.
func (c *Command) Execute() error {
	for _, fn := range initializers {
		fn()
	}
	if c.Run == nil {
		return fmt.Errorf("%s: no action", c.Use)
	}
	c.Run(c, nil)
	return nil
}

// FlagSet records flag definitions.
type FlagSet struct{ names []string }

// StringVar defines a string flag stored in p.
func (f *FlagSet) StringVar(p *string, name string, value string, usage string) {
	*p = value
	f.names = append(f.names, name)
}

// String defines a string flag.
func (f *FlagSet) String(name string, value string, usage string) *string {
	p := new(string)
	f.StringVar(p, name, value, usage)
	return p
}

// BoolP defines a boolean flag with a shorthand.
func (f *FlagSet) BoolP(name, shorthand string, value bool, usage string) *bool {
	p := new(bool)
	*p = value
	f.names = append(f.names, name)
	return p
}
