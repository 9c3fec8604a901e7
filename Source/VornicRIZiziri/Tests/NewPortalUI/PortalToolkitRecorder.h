// Records what the toolkit's engine widgets raise on their reflected events.
#pragma once

#include "CoreMinimal.h"
#include "Types/SlateEnums.h"
#include "UObject/Object.h"
#include "PortalToolkitRecorder.generated.h"

// Keeps the arguments of two widget events so that a test can compare them after the fact; texts
// and menu states pile up in order, the commit method is overwritten.
UCLASS()
class UPortalToolkitRecorder : public UObject
{
	GENERATED_BODY()

public:
	// AddDynamic binds a handler by its reflected name, so it has to stay a UFUNCTION.
	UFUNCTION()
	void HandleCommitted(const FText& Text, ETextCommit::Type Method)
	{
		Committed.Add(Text.ToString());
		LastCommit = Method;
	}
	UFUNCTION()
	void HandleMenuOpenChanged(bool bIsOpen) { MenuChanges.Add(bIsOpen); }

	TArray<FString> Committed;
	ETextCommit::Type LastCommit = ETextCommit::Default;
	TArray<bool> MenuChanges;
};
