// User attributes: named text values per user, read and written by scene logic.
#include "Characters/VornicController.h"

// Shared by all controllers; the argument tells listeners whose attributes are meant.
TMulticastDelegate<void(AVornicController*)> AVornicController::OnUserAttributesChanged;

void AVornicController::BroadcastUserAttributesChanged(bool bChanged)
{
	// Stops endless loops. A listener may write attributes itself: a nested write that changes
	// something is announced, one that repeats the present value is not. Outside a broadcast, even
	// an unchanged write is announced.
	if (AttributeEventDepth > 0 && !bChanged)
	{
		return;
	}
	++AttributeEventDepth;
	OnUserAttributesChanged.Broadcast(this);
	--AttributeEventDepth;
}

FString AVornicController::GetUserAttribute(const FString& InName) const
{
	// An unknown name gives an empty text, the same as a stored empty value; UserHasAttribute
	// tells the two apart.
	return UserAttributes.GetValue(InName).Get(FString());
}

FString AVornicController::GetUserAttributeFromCategory(const FString& InName, const FString& InCategory) const
{
	return UserAttributes.GetValueFromCategory(InCategory, InName).Get(FString());
}

bool AVornicController::UserHasAttribute(const FString& InName) const
{
	return UserAttributes.HasName(InName);
}

bool AVornicController::UserHasAttributeInCategory(const FString& InName, const FString& InCategory) const
{
	return UserAttributes.HasNameInCategory(InCategory, InName);
}

void AVornicController::SetUserAttribute(const FString& InName, const FString& InValue)
{
	// Any status but 2 is passed on as a change.
	BroadcastUserAttributesChanged(UserAttributes.SetValue(InName, InValue).Status != 2);
}

void AVornicController::SetUserAttributeInCategory(const FString& InName, const FString& InValue, const FString& InCategory)
{
	BroadcastUserAttributesChanged(UserAttributes.SetValueInCategory(InCategory, InName, InValue).Status != 2);
}

void AVornicController::RemoveUserAttribute(const FString& InName)
{
	// Removal counts the other way round: only status 1 is a change.
	BroadcastUserAttributesChanged(UserAttributes.RemoveValue(InName).Status == 1);
}

void AVornicController::RemoveUserAttributeFromCategory(const FString& InName, const FString& InCategory)
{
	BroadcastUserAttributesChanged(UserAttributes.RemoveValueFromCategory(InCategory, InName).Status == 1);
}

// Each row is category, name, value, the layout ReplaceUserAttributes takes, so a snapshot can be
// handed to another controller.
TArray<TArray<FString>> AVornicController::GetUserAttributeRows() const
{
	TArray<TArray<FString>> Rows;
	for (const FString& Category : UserAttributes.GetCategories())
	{
		for (const FString& Name : UserAttributes.GetCategoryNames(Category))
		{
			Rows.Add({Category, Name, UserAttributes.GetValueFromCategory(Category, Name).Get(FString())});
		}
	}
	return Rows;
}

void AVornicController::ReplaceUserAttributes(const TArray<TArray<FString>>& Rows)
{
	const TArray<TArray<FString>> Before = GetUserAttributeRows();
	UserAttributes = FVornicAttributes();
	for (const TArray<FString>& Row : Rows)
	{
		// Incomplete rows and rows without a name are dropped one by one; the rest still apply.
		// Columns after the third are ignored.
		if (Row.Num() < 3 || Row[1].IsEmpty())
		{
			continue;
		}
		UserAttributes.SetValueInCategory(Row[0], Row[1], Row[2]);
	}
	// Compares whole snapshots, so a replacement raises one event and not one per row.
	BroadcastUserAttributesChanged(GetUserAttributeRows() != Before);
}

void AVornicController::ApplyCollabPermissions(bool bInteract, bool bMic)
{
	const bool bInteractBefore = bInteractionEnabled;
	const bool bMicBefore = bMicEnabled;
	// All three values are written before the first event, so that no listener sees a half-applied
	// set. The events are raised here because a direct write triggers no OnRep function.
	bInteractionEnabled = bInteract;
	bHubMenuEnabled = bInteract;
	bMicEnabled = bMic;
	if (bInteractionEnabled != bInteractBefore)
	{
		InteractionPermissionChangedEvent.Broadcast();
		HubMenuPermissionChangedEvent.Broadcast();
	}
	if (bMicEnabled != bMicBefore)
	{
		MicPermissionChangedEvent.Broadcast();
	}
}
