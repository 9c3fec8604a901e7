// Named keys of the web service and the dashboard's key references; gadgets around a save.
#include "Async/Async.h"
#include "Data/VornicData.h"

TFunction<void(const FString& KeyName, FVornicKeyAnswer Answer)> UVornicData::KeyFetcher;

void UVornicData::ResolveKey(const FString& KeyName, FVornicKeyAnswer Callback)
{
	if (!Callback)
	{
		return;
	}
	if (const TPair<FString, FString>* Known = ResolvedKeys.Find(KeyName))
	{
		const TPair<FString, FString> Answer = *Known;
		AsyncTask(ENamedThreads::GameThread, [Callback = MoveTemp(Callback), Answer]() { Callback(true, Answer.Key, Answer.Value); });
		return;
	}
	if (TArray<FVornicKeyAnswer>* Waiting = PendingKeyRequests.Find(KeyName))
	{
		Waiting->Add(MoveTemp(Callback));
		return;
	}
	PendingKeyRequests.Add(KeyName).Add(MoveTemp(Callback));
	TWeakObjectPtr<UVornicData> WeakThis(this);
	FVornicKeyAnswer Finish = [WeakThis, KeyName](bool bOk, const FString& Secret, const FString& BaseUrl) {
		AsyncTask(ENamedThreads::GameThread, [WeakThis, KeyName, bOk, Secret, BaseUrl]() {
			UVornicData* Data = WeakThis.Get();
			if (!Data)
			{
				return;
			}
			TArray<FVornicKeyAnswer> Callbacks;
			Data->PendingKeyRequests.RemoveAndCopyValue(KeyName, Callbacks);
			if (bOk)
			{
				Data->ResolvedKeys.Add(KeyName, TPair<FString, FString>(Secret, BaseUrl));
			}
			for (const FVornicKeyAnswer& Each : Callbacks)
			{
				Each(bOk, bOk ? Secret : FString(), bOk ? BaseUrl : FString());
			}
		});
	};
	if (KeyFetcher && !KeyName.IsEmpty())
	{
		KeyFetcher(KeyName, MoveTemp(Finish));
	}
	else
	{
		Finish(false, FString(), FString());
	}
}

void UVornicData::ResolveDashboardKeys(TFunction<void()> OnDone)
{
	TArray<FString*> References;
	for (FString* Key : {&DashboardWriteKey, &DashboardUploadKey, &DashboardAttributesKey})
	{
		if (IsKeyReference(*Key))
		{
			References.Add(Key);
		}
	}
	if (References.Num() == 0)
	{
		if (OnDone)
		{
			OnDone();
		}
		return;
	}
	TSharedRef<int32> Remaining = MakeShared<int32>(References.Num());
	TSharedRef<TFunction<void()>> Done = MakeShared<TFunction<void()>>(MoveTemp(OnDone));
	TWeakObjectPtr<UVornicData> WeakThis(this);
	for (FString* Key : References)
	{
		// Each field is found again by name when the answer arrives: the object may be gone.
		const int32 Field = Key == &DashboardWriteKey ? 0 : (Key == &DashboardUploadKey ? 1 : 2);
		ResolveKey(*Key, [WeakThis, Field, Remaining, Done](bool bOk, const FString& Secret, const FString&) {
			if (UVornicData* Data = WeakThis.Get())
			{
				FString& Target = Field == 0 ? Data->DashboardWriteKey : (Field == 1 ? Data->DashboardUploadKey : Data->DashboardAttributesKey);
				Target = bOk ? Secret : FString();
			}
			if (--(*Remaining) == 0 && *Done)
			{
				(*Done)();
			}
		});
	}
}

void UVornicData::PrepareGadgetsSaving(AVornicController* /*Controller*/)
{
	for (TArray<AVornicTransformNode*>* List : {&AdjacentObjects, &Hands, &Huds})
	{
		for (AVornicTransformNode* Node : *List)
		{
			if (IsValid(Node))
			{
				Node->PrepareObjectForSaving();
			}
		}
	}
}

void UVornicData::FinishSavingGadgets()
{
	for (TArray<AVornicTransformNode*>* List : {&AdjacentObjects, &Hands, &Huds})
	{
		for (AVornicTransformNode* Node : *List)
		{
			if (IsValid(Node))
			{
				Node->AfterSavingAction();
			}
		}
	}
}
