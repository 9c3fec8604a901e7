// The on-screen keyboard that a text field asks for while it has focus. A field asks on the focus
// events its trigger names (a pointer's only, or every focus, typed keys included) and lets go when
// it loses focus. The platform presents the keyboard for the entry that asked; where the platform
// has none (a desktop, headless), the request is still kept, so what asked for it can be read.
#pragma once

#include "CoreMinimal.h"
#include "Input/Events.h"
#include "Templates/SharedPointer.h"

class SWidget;

// Which focus events bring up the on-screen keyboard for a field.
enum class EVirtualKeyboardTrigger : uint8
{
	// Only focus that a pointer (mouse or touch) gave.
	OnFocusByPointer,
	// Any focus: a pointer's, a key's (navigation) or one set by the program.
	OnAllFocusEvents,
};

struct SLATE_API FSlateVirtualKeyboard
{
	// Whether a field with that trigger asks for the keyboard on a focus of that cause.
	static bool ShowsOnFocus(EVirtualKeyboardTrigger Trigger, EFocusCause Cause);
	// Shows the keyboard for the entry of that user, or hides it (only when Entry is the one shown,
	// or always when Entry is null).
	static void Show(bool bShow, uint32 UserIndex, const TSharedPtr<SWidget>& Entry);
	// The entry the keyboard of that user is shown for (null while none is).
	static TSharedPtr<SWidget> GetEntry(uint32 UserIndex);
};
