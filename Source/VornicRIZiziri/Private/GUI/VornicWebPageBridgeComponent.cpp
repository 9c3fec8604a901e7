#include "GUI/VornicWebPageBridgeComponent.h"

#include "Data/VornicData.h"
#include "Data/VornicGUID.h"
#include "Data/VornicPackage.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/World.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "System/VornicViewerGameState.h"

UVornicWebPageBridgeComponent::UVornicWebPageBridgeComponent()
{
}

UVornicPackage* UVornicWebPageBridgeComponent::GetMainPackage() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	return Data ? Data->GetPackage(UVornicData::MainPackageID) : nullptr;
}

void UVornicWebPageBridgeComponent::DoSetVariable(const FString& GuidOrEmpty, const FString& NameOrEmpty, const FString& Value)
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	if (!IsValid(Events))
	{
		return;
	}
	UEventsVariable* Variable = GuidOrEmpty.IsEmpty() ? nullptr : Events->GetVariableByGUID(FVornicGUID(UVornicData::MainPackageID, GuidOrEmpty));
	if (!Variable && !NameOrEmpty.IsEmpty())
	{
		Variable = Events->GetVariableByName(NameOrEmpty);
	}
	if (Variable)
	{
		Variable->ValueFromString(Value);
	}
}

void UVornicWebPageBridgeComponent::DoSetVariant(const FString& RawStateId, const FString& VisibilitiesJson)
{
	UVornicPackage* Package = GetMainPackage();
	if (!Package)
	{
		return;
	}
	if (AVornicSceneState* State = Package->FindSceneState(FVornicGUID(UVornicData::MainPackageID, RawStateId)); IsValid(State))
	{
		State->Apply();
	}
	if (VisibilitiesJson.IsEmpty())
	{
		return;
	}
	TArray<TSharedPtr<FJsonValue>> Entries;
	const TSharedRef<TJsonReader<TCHAR>> Reader = TJsonReaderFactory<TCHAR>::Create(VisibilitiesJson);
	if (!FJsonSerializer::Deserialize(Reader, Entries))
	{
		return;
	}
	for (const TSharedPtr<FJsonValue>& Entry : Entries)
	{
		const TSharedPtr<FJsonObject>* Object = nullptr;
		FString NodeIndex;
		if (!Entry || !Entry->TryGetObject(Object) || !Object || !(*Object)->TryGetStringField(TEXT("nodeIndex"), NodeIndex) || NodeIndex.IsEmpty())
		{
			continue;
		}
		bool bVisible = true;
		(*Object)->TryGetBoolField(TEXT("visible"), bVisible);
		const FVornicGUID Key(UVornicData::MainPackageID, NodeIndex);
		const FVornicEntityRef* Ref = Key.IsValid() ? Package->GetEntityRef(Key) : nullptr;
		if (AVornicTransformNode* Node = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr; IsValid(Node))
		{
			Node->SetViewerVisibility(bVisible, true, false);
		}
	}
}

void UVornicWebPageBridgeComponent::DoPlaySequence(const FString& RawId)
{
	UVornicPackage* Package = GetMainPackage();
	if (!Package)
	{
		return;
	}
	AVornicAnimationSequence* Sequence = Package->FindSequences(FVornicGUID(UVornicData::MainPackageID, RawId));
	if (!IsValid(Sequence))
	{
		Sequence = nullptr;
		for (AVornicAnimationSequence* Candidate : Package->Sequences)
		{
			if (IsValid(Candidate) && (Candidate->UniqueName.Equals(RawId, ESearchCase::IgnoreCase) || Candidate->SequenceName.Equals(RawId, ESearchCase::IgnoreCase)))
			{
				Sequence = Candidate;
				break;
			}
		}
	}
	if (!Sequence)
	{
		return;
	}
	Sequence->SetPlayRange(float(Sequence->GetFullRangeStartFrame()), float(Sequence->GetFullRangeEndFrame()));
	Sequence->PlayFromStart();
}

namespace
{
	// The page side of the bridge: variables pushed by the viewer are kept and announced, and the
	// page's writes and events go to the page object.
	const TCHAR* const BridgeScript =
		TEXT("(function(){var w=window;w.vornic=w.vornic||{};var v={};")
		TEXT("function o(){return w.ue&&w.ue.vornicpage;}")
		TEXT("w.vornicVariables=function(x){for(var k in x){v[k]=x[k];}if(typeof w.vornic.onvariables==='function'){w.vornic.onvariables(v);}};")
		TEXT("w.vornic.get=function(n){return v[n];};")
		TEXT("w.vornic.set=function(n,x){var p=o();if(p&&p.setvariable){p.setvariable(String(n),String(x));}};")
		TEXT("w.vornic.trigger=function(n,d){var p=o();if(p&&p.triggerevent){p.triggerevent(String(n),d===undefined?'':JSON.stringify(d));}};")
		TEXT("})();");
}

FString UVornicWebPageBridgeComponent::ShimHtml()
{
	return FString(TEXT("<script>")) + BridgeScript + TEXT("</script>");
}

void UVornicWebPageBridgeComponent::InjectIntoHead(FString& Html, const FString& Snippet)
{
	// The head tag is "<head" followed by ">" or blanks and attributes ("<header" is not it).
	for (int32 From = 0;;)
	{
		const int32 Tag = Html.Find(TEXT("<head"), ESearchCase::IgnoreCase, ESearchDir::FromStart, From);
		if (Tag == INDEX_NONE)
		{
			break;
		}
		const int32 After = Tag + 5;
		const TCHAR Next = After < Html.Len() ? Html[After] : TEXT('\0');
		if (Next == TEXT('>') || FChar::IsWhitespace(Next))
		{
			const int32 Close = Html.Find(TEXT(">"), ESearchCase::CaseSensitive, ESearchDir::FromStart, After);
			if (Close != INDEX_NONE)
			{
				Html.InsertAt(Close + 1, Snippet);
				return;
			}
			break;
		}
		From = After;
	}
	Html.InsertAt(0, Snippet);
}

void UVornicWebPageBridgeComponent::PageLoaded(bool bSuccess)
{
	bPageLoaded = bSuccess;
	if (!bSuccess)
	{
		return;
	}
	ScriptRunner.ExecuteIfBound(BridgeScript);
	PushVariables();
}

UVornicWebPageJSBridge* UVornicWebPageBridgeComponent::GetPageObject()
{
	if (!PageObject)
	{
		PageObject = NewObject<UVornicWebPageJSBridge>(this);
		PageObject->Bridge = this;
	}
	return PageObject;
}

bool FVornicPageHitMap::Parse(const FString& Report, FVornicPageHitMap& Out)
{
	FString SizeText;
	FString RectsText;
	if (!Report.Split(TEXT(";"), &SizeText, &RectsText))
	{
		return false;
	}
	auto Numbers = [](const FString& Text, TArray<double>& Values)
	{
		TArray<FString> Parts;
		Text.ParseIntoArray(Parts, TEXT(","), true);
		for (const FString& Part : Parts)
		{
			const FString Trimmed = Part.TrimStartAndEnd();
			if (!Trimmed.IsNumeric())
			{
				return false;
			}
			const double Value = FCString::Atod(*Trimmed);
			if (!FMath::IsFinite(Value))
			{
				return false;
			}
			Values.Add(Value);
		}
		return true;
	};
	TArray<double> Size;
	TArray<double> Rects;
	// A page reports a bounded number of controls.
	constexpr int32 MaxControls = 4096;
	if (!Numbers(SizeText, Size) || Size.Num() != 2 || Size[0] < 0.0 || Size[1] < 0.0 || !Numbers(RectsText, Rects) || Rects.Num() % 4 != 0 ||
		Rects.Num() / 4 > MaxControls)
	{
		return false;
	}
	FVornicPageHitMap Map;
	Map.PageSize = FVector2D(Size[0], Size[1]);
	for (int32 I = 0; I + 3 < Rects.Num(); I += 4)
	{
		Map.Controls.Add(FBox2D(FVector2D(Rects[I], Rects[I + 1]), FVector2D(Rects[I + 2], Rects[I + 3])));
	}
	Out = MoveTemp(Map);
	return true;
}

bool FVornicPageHitMap::IsOnControl(const FVector2D& Uv) const
{
	// A page without a size has no rectangle test; a point on an edge is outside.
	if (PageSize.X <= 0.0001 || PageSize.Y <= 0.0001)
	{
		return false;
	}
	const FVector2D Point(Uv.X * PageSize.X, Uv.Y * PageSize.Y);
	for (const FBox2D& Control : Controls)
	{
		if (Point.X > Control.Min.X && Point.X < Control.Max.X && Point.Y > Control.Min.Y && Point.Y < Control.Max.Y)
		{
			return true;
		}
	}
	return false;
}

void UVornicWebPageJSBridge::hitmap(const FString& Report)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		Owner->HandleHitMap(Report);
	}
}

void UVornicWebPageJSBridge::video(const FString& Id, const FString& Command, const FString& Argument)
{
	if (UVornicWebPageBridgeComponent* Owner = Bridge.Get())
	{
		Owner->HandleVideo(Id, Command, Argument);
	}
}

void UVornicWebPageJSBridge::testpressed(const FString& Ticket, const FString& Found)
{
	UVornicWebPageBridgeComponent* Owner = Bridge.Get();
	if (Owner && Owner->OnTestPressed.IsBound())
	{
		Owner->OnTestPressed.Execute(Ticket, Found.Equals(TEXT("1"), ESearchCase::IgnoreCase));
	}
}

UVornicWebPageBridgeComponent* UVornicWebPageBridgeComponent::FindOn(const AActor* Actor)
{
	return IsValid(Actor) ? Actor->FindComponentByClass<UVornicWebPageBridgeComponent>() : nullptr;
}

void UVornicWebPageBridgeComponent::HandleHitMap(const FString& Report)
{
	if (!FVornicPageHitMap::Parse(Report, HitMap))
	{
		UE_LOG(LogTemp, Warning, TEXT("Page hit map ignored: it does not parse"));
	}
}

void UVornicWebPageBridgeComponent::HandleVideo(const FString& Id, const FString& Command, const FString& Argument)
{
	if (Command == TEXT("page"))
	{
		// A new document: whatever the previous one handed over is dropped.
		PageId = Argument.IsEmpty() ? Id : Argument;
		PageVideos.Reset();
		return;
	}
	if (Command == TEXT("close"))
	{
		PageVideos.Remove(Id);
		return;
	}
	if (Command == TEXT("open"))
	{
		FString Flags;
		FString Source;
		if (!Argument.Split(TEXT(";"), &Flags, &Source))
		{
			return;
		}
		// Only web addresses reach the player; the page shows anything else as unavailable.
		if (!Source.StartsWith(TEXT("http:"), ESearchCase::IgnoreCase) && !Source.StartsWith(TEXT("https:"), ESearchCase::IgnoreCase))
		{
			return;
		}
		FVornicPageVideo& Video = PageVideos.FindOrAdd(Id);
		Video.Source = Source;
		Flags.ParseIntoArray(Video.Flags, TEXT(","), true);
		Video.bMuted = Video.Flags.Contains(TEXT("muted"));
		Video.bPlaying = Video.Flags.Contains(TEXT("autoplay"));
		return;
	}
	FVornicPageVideo* Video = PageVideos.Find(Id);
	if (!Video)
	{
		return;
	}
	if (Command == TEXT("play") || Command == TEXT("pause"))
	{
		Video->bPlaying = Command == TEXT("play");
	}
	else if (Command == TEXT("mute"))
	{
		Video->bMuted = Argument == TEXT("1");
	}
	else if (Command == TEXT("area"))
	{
		Video->Area = Argument;
	}
}

void UVornicWebPageBridgeComponent::FinalizeLoad()
{
	PushVariables();
}

void UVornicWebPageBridgeComponent::PushVariables()
{
	VariableSnapshot.Reset();
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	if (!IsValid(Events))
	{
		return;
	}
	TSharedRef<FJsonObject> Values = MakeShared<FJsonObject>();
	for (const UEventsVariable* Variable : Events->Variables)
	{
		if (IsValid(Variable))
		{
			VariableSnapshot.Add(Variable->Name, Variable->ValueToString());
			Values->SetStringField(Variable->Name, Variable->ValueToString());
		}
	}
	FString Json;
	const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Json);
	FJsonSerializer::Serialize(Values, Writer);
	// The line and paragraph separators end a line in older script parsers: written as escapes.
	Json.ReplaceInline(u"\u2028", TEXT("\\u2028"), ESearchCase::CaseSensitive);
	Json.ReplaceInline(u"\u2029", TEXT("\\u2029"), ESearchCase::CaseSensitive);
	ScriptRunner.ExecuteIfBound(TEXT("window.vornicVariables && window.vornicVariables(") + Json + TEXT(");"));
}
