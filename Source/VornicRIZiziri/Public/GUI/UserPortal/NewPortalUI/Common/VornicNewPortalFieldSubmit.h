// Commits a text field as if Enter had been pressed in it.
#pragma once

#include "CoreMinimal.h"

class UWidget;

class VORNICRIZIZIRI_API FVornicFieldSubmit
{
public:
	// Raises the field's own committed event with its current text and the Enter commit; true for
	// the engine's one- and multi-line text boxes and editable texts, false for anything else.
	static bool Submit(UWidget* Field);
};
