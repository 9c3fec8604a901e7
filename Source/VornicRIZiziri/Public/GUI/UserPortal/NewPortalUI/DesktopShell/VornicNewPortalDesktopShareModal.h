// The share dialog: share an item, invite people to a session, or start a new message.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopShareModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_FiveParams(FVornicShareSend, const FVornicNewPortalItemData&, const TArray<FString>&, const TArray<FString>&, bool, bool);
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicShareMessage, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopShareModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open(const FVornicNewPortalItemData& InItem, EVornicNewPortalShareMode InMode);
	void SetPeople(const TArray<FVornicNewPortalContact>& InContacts, const TArray<FVornicNewPortalGroup>& InGroups) { Contacts = InContacts; Groups = InGroups; }
	void SetPreselected(const FString& Guid, const TArray<FString>& PeopleIds, const TArray<FString>& GroupIds, bool bFlag)
	{
		PreselectedGuid = Guid;
		PreselectedPeople = PeopleIds;
		PreselectedGroups = GroupIds;
		bPreselectedFlag = bFlag;
	}
	EVornicNewPortalShareMode GetMode() const { return Mode; }
	FVornicShareSend OnShare;
	FVornicShareSend OnInvite;
	FVornicShareMessage OnMessage;
	FVornicNewPortalItemData Item;
	TArray<FVornicNewPortalContact> Contacts;
	TArray<FVornicNewPortalGroup> Groups;
	FString PreselectedGuid;
	TArray<FString> PreselectedPeople;
	TArray<FString> PreselectedGroups;
	bool bPreselectedFlag = false;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 520.f; }

private:
	EVornicNewPortalShareMode Mode = EVornicNewPortalShareMode::Share;
};
