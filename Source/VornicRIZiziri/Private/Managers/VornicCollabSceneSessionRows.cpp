// Room rows of text writers, node attributes written at run time, changed light sources and nodes
// deleted by scene logic: written by the host into snapshots and forward batches, applied by peers.
#include "Managers/VornicCollabSceneSession.h"

#include "Collab/VornicCollab.h"
#include "Data/VornicAttributes.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicLightUtils.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "System/VornicViewerGameState.h"

namespace VornicSessionRowsCpp
{
	bool RowsLive(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }

	TSharedPtr<FJsonValue> RowsStr(const FString& S) { return MakeShared<FJsonValueString>(S); }

	// The cells of a row that is an array of at least Min values whose first is text (normalised).
	const TArray<TSharedPtr<FJsonValue>>* RowsCells(const TSharedPtr<FJsonValue>& Value, int32 Min, FString& OutId)
	{
		const TArray<TSharedPtr<FJsonValue>>* Out = nullptr;
		if (!Value.IsValid() || !Value->TryGetArray(Out) || !Out || Out->Num() < Min || !(*Out)[0].IsValid() || !(*Out)[0]->TryGetString(OutId))
		{
			return nullptr;
		}
		OutId = VornicCollab::NormGuid(OutId);
		return Out;
	}

	FString RowsText(const TSharedPtr<FJsonValue>& Value)
	{
		FString Text;
		return Value.IsValid() && Value->TryGetString(Text) ? Text : FString();
	}

	// An attribute set from rows [category, name, value]; other elements are skipped.
	FVornicAttributes RowsAttributes(const TArray<TSharedPtr<FJsonValue>>& Rows)
	{
		FVornicAttributes Attributes;
		for (const TSharedPtr<FJsonValue>& Row : Rows)
		{
			const TArray<TSharedPtr<FJsonValue>>* Cells = nullptr;
			if (Row.IsValid() && Row->TryGetArray(Cells) && Cells && Cells->Num() >= 3)
			{
				const FString Name = RowsText((*Cells)[1]);
				if (!Name.IsEmpty())
				{
					Attributes.SetValueInCategory(RowsText((*Cells)[0]), Name, RowsText((*Cells)[2]));
				}
			}
		}
		return Attributes;
	}

	template <typename FnType>
	void ForEachMainEntity(const AVornicViewerGameState* GameState, FnType&& Fn)
	{
		const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
		const UVornicPackage* Main = Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
		if (!Main)
		{
			return;
		}
		for (const auto& Entry : Main->GetEntities())
		{
			if (Entry.Value.IsValid() && Entry.Value.IsUObject())
			{
				Fn(Entry.Value.GetUObject());
			}
		}
	}
}

using namespace VornicSessionRowsCpp;

// Writers -----------------------------------------------------------------------------------------

TSharedPtr<FJsonValue> UVornicCollabSceneSession::WriterRow(const AVornicVariableWriterNode& Writer) const
{
	TSharedPtr<FJsonValue> Colour = MakeShared<FJsonValueNumber>(0);
	if (Writer.IsColorChanged())
	{
		const FLinearColor C = Writer.GetColor();
		Colour = MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
			MakeShared<FJsonValueNumber>(C.R), MakeShared<FJsonValueNumber>(C.G), MakeShared<FJsonValueNumber>(C.B), MakeShared<FJsonValueNumber>(C.A)});
	}
	return MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
		RowsStr(NodeGuid(&Writer)), RowsStr(Writer.GetPrefix()), RowsStr(Writer.GetSuffix()), Colour, RowsStr(Writer.GetFontName())});
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::WriterRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	ForEachMainEntity(FindGameState(), [this, &Rows](UObject* Object) {
		const AVornicVariableWriterNode* Writer = Cast<AVornicVariableWriterNode>(Object);
		if (RowsLive(Writer))
		{
			Rows.Add(WriterRow(*Writer));
		}
	});
	return Rows;
}

int32 UVornicCollabSceneSession::ApplyWriterRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	int32 Changed = 0;
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = RowsCells(Row, 3, Id);
		AVornicVariableWriterNode* Writer = C ? Cast<AVornicVariableWriterNode>(FindNode(Id)) : nullptr;
		if (!RowsLive(Writer))
		{
			continue;
		}
		bool bChanged = false;
		const FString Prefix = RowsText((*C)[1]);
		const FString Suffix = RowsText((*C)[2]);
		if (!Prefix.Equals(Writer->GetPrefix(), ESearchCase::CaseSensitive) || !Suffix.Equals(Writer->GetSuffix(), ESearchCase::CaseSensitive))
		{
			Writer->SetPrefix(Prefix);
			Writer->SetSuffix(Suffix);
			bChanged = true;
		}
		const TArray<TSharedPtr<FJsonValue>>* Rgba = nullptr;
		if (C->Num() > 3 && (*C)[3].IsValid() && (*C)[3]->TryGetArray(Rgba) && Rgba && Rgba->Num() >= 3)
		{
			double Channels[4] = {0.0, 0.0, 0.0, 1.0};
			bool bNumbers = true;
			for (int32 Index = 0; Index < 4 && Index < Rgba->Num(); ++Index)
			{
				double N = 0.0;
				bNumbers &= (*Rgba)[Index].IsValid() && (*Rgba)[Index]->TryGetNumber(N) && FMath::IsFinite(N);
				Channels[Index] = FMath::Clamp(N, -1.0e6, 1.0e6);
			}
			const FLinearColor Colour{static_cast<float>(Channels[0]), static_cast<float>(Channels[1]), static_cast<float>(Channels[2]), static_cast<float>(Channels[3])};
			const FLinearColor Own = Writer->GetColor();
			const bool bSame = Writer->IsColorChanged() && FMath::Abs(Own.R - Colour.R) <= 1e-4f && FMath::Abs(Own.G - Colour.G) <= 1e-4f
				&& FMath::Abs(Own.B - Colour.B) <= 1e-4f && FMath::Abs(Own.A - Colour.A) <= 1e-4f;
			if (bNumbers && !bSame)
			{
				Writer->SetColor(Colour);
				bChanged = true;
			}
		}
		const FString Font = C->Num() > 4 ? RowsText((*C)[4]) : FString();
		if (!Font.IsEmpty() && !Font.Equals(Writer->GetFontName(), ESearchCase::IgnoreCase))
		{
			Writer->SetNodeFont(Font);
			bChanged = true;
		}
		Changed += bChanged ? 1 : 0;
	}
	return Changed;
}

// Node attributes ---------------------------------------------------------------------------------

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::AttrRows(const AVornicTransformNode& Node)
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	const FVornicAttributes& Attributes = Node.GetAttributes();
	for (const FString& Category : Attributes.GetCategories())
	{
		for (const FString& Name : Attributes.GetCategoryNames(Category))
		{
			Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{
				RowsStr(Category), RowsStr(Name), RowsStr(Attributes.GetValueFromCategory(Category, Name).Get(FString()))}));
		}
	}
	return Rows;
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::AttrWrittenRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const FString& Id : AttrWrittenNodes)
	{
		if (const AVornicTransformNode* Node = FindNode(Id); RowsLive(Node))
		{
			Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{RowsStr(Id), MakeShared<FJsonValueArray>(AttrRows(*Node))}));
		}
	}
	return Rows;
}

int32 UVornicCollabSceneSession::ApplyAttrRows(const TArray<TSharedPtr<FJsonValue>>& Rows, const TSet<FString>* Skip)
{
	AVornicEventManager* Events = GetEventManager();
	if (!Events)
	{
		return 0;
	}
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	// Graph events do not fire on attributes the room already had.
	TGuardValue<bool> Quiet(Events->bQuietEvents, true);
	int32 Applied = 0;
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = RowsCells(Row, 2, Id);
		const TArray<TSharedPtr<FJsonValue>>* Attributes = nullptr;
		if (!C || (Skip && Skip->Contains(Id)) || !(*C)[1].IsValid() || !(*C)[1]->TryGetArray(Attributes) || !Attributes)
		{
			continue;
		}
		AVornicTransformNode* Node = FindNode(Id);
		if (!RowsLive(Node))
		{
			continue;
		}
		Node->LoadAttributes(RowsAttributes(*Attributes));
		AVornicTransformNode::OnNodeAttributesChanged.Broadcast(Node);
		Node->RebindGrabSequenceToAttributes();
		AttrWrittenNodes.Add(Id);
		++Applied;
	}
	return Applied;
}

void UVornicCollabSceneSession::NoteNodeAttributesWritten(AVornicTransformNode* Node)
{
	if (!RowsLive(Node) || !bActive || Node->GetWorld() != GetWorld())
	{
		return;
	}
	const FString Guid = NodeGuid(Node);
	if (Guid.IsEmpty())
	{
		return;
	}
	AttrWrittenNodes.Add(Guid);
	ForwardTouch(Node, TEXT("nattrs"), Guid);
	if (CatchUpRows.IsSet() && !IsReplayingCatchUp())
	{
		CatchUpRows->AttrTouched.Add(Guid);
	}
}

// Lights and logic deletions ----------------------------------------------------------------------

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::LightRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	ForEachMainEntity(FindGameState(), [this, &Rows](UObject* Object) {
		const AVornicLightSourceNode* Light = Cast<AVornicLightSourceNode>(Object);
		if (!RowsLive(Light) || !Light->IsChanged() || !Light->LightComponent)
		{
			return;
		}
		if (const TSharedPtr<FJsonObject> Form = FVornicLightUtils::ToJsonObject(Light->LightComponent))
		{
			Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{RowsStr(NodeGuid(Light)), MakeShared<FJsonValueObject>(Form)}));
		}
	});
	return Rows;
}

void UVornicCollabSceneSession::ApplyLightRows(const TArray<TSharedPtr<FJsonValue>>& Rows)
{
	TGuardValue<int32> Depth(RemoteApplyDepth, RemoteApplyDepth + 1);
	for (const TSharedPtr<FJsonValue>& Row : Rows)
	{
		FString Id;
		const TArray<TSharedPtr<FJsonValue>>* C = RowsCells(Row, 2, Id);
		const TSharedPtr<FJsonObject>* Form = nullptr;
		AVornicLightSourceNode* Light = C ? Cast<AVornicLightSourceNode>(FindNode(Id)) : nullptr;
		if (!RowsLive(Light) || !Light->GetLightRecord() || !(*C)[1].IsValid() || !(*C)[1]->TryGetObject(Form) || !Form || !Form->IsValid())
		{
			continue;
		}
		Light->LightJson = *Form;
		Light->SetChanged(true);
		Light->FinalizeLoad();
	}
}

TArray<TSharedPtr<FJsonValue>> UVornicCollabSceneSession::LogicDeleteRows() const
{
	TArray<TSharedPtr<FJsonValue>> Rows;
	for (const FString& Id : LogicDeletes)
	{
		Rows.Add(MakeShared<FJsonValueArray>(TArray<TSharedPtr<FJsonValue>>{RowsStr(Id)}));
	}
	return Rows;
}
