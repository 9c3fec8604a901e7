// The add-contacts dialog: e-mail addresses to invite, each with an optional group.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopAddContactModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicAddContactsCommit, const TArray<FVornicNewPortalNewContact>&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopAddContactModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open(const TArray<FString>& InGroupNames) { GroupNames = InGroupNames; OpenDialog(); }
	void Commit(const TArray<FVornicNewPortalNewContact>& Contacts) { Close(); OnCommit.Broadcast(Contacts); }
	FVornicAddContactsCommit OnCommit;
	TArray<FString> GroupNames;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 480.f; }

private:
};
