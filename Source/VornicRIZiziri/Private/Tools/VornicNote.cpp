#include "Tools/VornicNote.h"
#include "UObject/UObjectGlobals.h"

UWorld* UStroke::GetWorld() const
{
	const UObject* Outer = GetOuter();
	return Outer ? Outer->GetWorld() : nullptr;
}
