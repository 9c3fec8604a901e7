// The add-contacts dialog: e-mail addresses to invite, each with an optional group.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"
#include "VornicNewPortalDesktopAddContactModal.generated.h"

class UEditableTextBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicAddContactsCommit, const TArray<FVornicNewPortalNewContact>&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopAddContactModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Opens empty: the first group chosen, "Add to Group" off, no pending contacts.
	void Open(const TArray<FString>& InGroupNames);
	// Moves the typed e-mail (trimmed; nothing when blank) into the pending list, with the chosen
	// group when "Add to Group" is on.
	void QueuePendingEmail();
	// Enter in the e-mail field queues what is typed and keeps the field focused for the next one.
	UFUNCTION()
	void HandleEmailCommitted(const FText& Text, ETextCommit::Type CommitMethod);
	void ToggleAddToGroup();
	void ChooseGroup(int32 Index);
	void RemovePending(int32 Index);
	// Queues what is typed, then hands every pending contact on and closes; nothing when none.
	void PressCommit();
	void Commit(const TArray<FVornicNewPortalNewContact>& Contacts);
	FString CommitLabel() const;

	// The pending contacts with their group's name (shown by the root at once).
	FVornicAddContactsCommit OnCommit;
	// The same contacts with their group's row key, as the people controller takes them.
	FVornicAddContactsCommit OnCommitKeyed;
	TArray<FString> GroupNames;
	// Row keys of GroupNames, in the same order (empty when the portal has no rows for them).
	TArray<FString> GroupKeys;
	int32 SelectedGroup = INDEX_NONE;
	bool bAddToGroup = false;
	// Queued in order; Group holds the group's name, PendingGroups its position in GroupNames.
	TArray<FVornicNewPortalNewContact> PendingContacts;
	TArray<int32> PendingGroups;

	UPROPERTY(Transient)
	UEditableTextBox* EmailInput = nullptr;
	UPROPERTY(Transient)
	UVerticalBox* PendingBox = nullptr;
	UPROPERTY(Transient)
	UTextBlock* CommitText = nullptr;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 480.f; }
	void BuildContent() override;

private:
	void RebuildPending();
};
