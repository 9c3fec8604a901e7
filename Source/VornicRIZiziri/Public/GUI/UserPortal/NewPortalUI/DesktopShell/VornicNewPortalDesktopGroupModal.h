// The group dialog: a new group, or the name and members of an existing one.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopGroupModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicGroupSaved, const FString&, const FString&, const TArray<FString>&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopGroupModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void OpenForAdd(const TArray<FString>& ContactNames);
	void OpenForEdit(const FString& GroupName, const TArray<FString>& MemberNames, const TArray<FString>& ContactNames);
	FVornicGroupSaved OnSaved;
	bool bEditing = false;
	FString EditedGroup;
	TArray<FString> Members;
	TArray<FString> OfferedContacts;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 480.f; }

private:
};
