// FWidgetAutomation: the widgets on screen for tests and automation. The tree of every shown window
// as JSON (class, name, geometry, visibility, text; password fields masked), and input injected at
// the centre of a widget found by name, through the UI application as the window's own input
// comes (input pre-processors first, then the widgets under the point). Every call lays the windows
// out first, so widgets made earlier in the same frame are found where they will be drawn.
//
// Names are widget objects' names (the names given when they were made or in a designer layout),
// else Slate widgets' tags. The first shown widget of that name wins, in the topmost window first,
// parents before children.
//
// The console commands do the same, for -ExecCmds= and the console:
//   UI.DumpWidgets [file=<path>]             the JSON to the log, or written to the file
//   UI.Click <name> [right|middle] [double]  a click (or double click) at the widget's centre
//   UI.Press <name> [button] / UI.Release <name> [button]   a press or release alone (holds)
//   UI.Hover <name>                          the cursor moved onto the widget
//   UI.Wheel <name> <steps>                  the mouse wheel over the widget
//   UI.Type <name> <text...>                 the widget focused, the text typed into it
//   UI.Key <name|-> <key>                    a key pressed and released (on the focused widget for -)
//   UI.DropFiles <name> <path> [path...]     files dropped from the desktop onto the widget
#pragma once

#include "CoreMinimal.h"
#include "InputCoreTypes.h"
#include "Templates/SharedPointer.h"

class FJsonObject;
class SWidget;

class UMG_API FWidgetAutomation
{
public:
	// What a password field shows in a dump instead of its text.
	static const TCHAR* const PasswordMask;

	// The shown windows, topmost last: {"windows": [node, ...]}. A node holds "class" (the widget
	// object's class, else the Slate type), "slate" (the Slate type), "name", "geometry" ({"x", "y",
	// "w", "h"} in screen pixels, where it was last painted), "visibility", "enabled", "text" (texts
	// and text fields; masked for passwords, with "password": true) and "children".
	static TSharedRef<FJsonObject> DumpWidgetTree();
	static FString DumpWidgetTreeJson(bool bPretty = true);

	// The first shown widget of that name (null when none is shown).
	static TSharedPtr<SWidget> FindWidget(const FString& Name);
	// The centre of the named widget in screen pixels; false when none is shown.
	static bool GetWidgetCentre(const FString& Name, FVector2D& OutScreenPosition);

	// Input at the named widget; false (nothing sent) when it is not shown. Clicks and presses are
	// true when they were sent, whether or not a widget took them.
	static bool Hover(const FString& Name);
	static bool Press(const FString& Name, const FKey& Button = EKeys::LeftMouseButton);
	static bool Release(const FString& Name, const FKey& Button = EKeys::LeftMouseButton);
	static bool Click(const FString& Name, const FKey& Button = EKeys::LeftMouseButton, bool bDoubleClick = false);
	static bool Wheel(const FString& Name, float Steps);
	// Focuses the widget (a text box passes it to its field) and types the text.
	static bool Type(const FString& Name, const FString& Text);
	// Focuses the named widget (the focused one stays for an empty name) and presses and releases
	// the key; false for an invalid key.
	static bool PressKey(const FString& Name, const FKey& Key);
	// Files dropped from the desktop onto the widget; true when something took them.
	static bool DropFiles(const FString& Name, const TArray<FString>& Files);
};
