// The scene-wide collections of the scene-logic section that are not nodes: catalogs, voice
// commands, notes (their picture and recordings as files in the resource folder), drawings and
// grass generators.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "Data/VornicData.h"
#include "Tools/VornicNote.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Engine/Texture2D.h"
#include "Package/VornicCatalogItem.h"
#include "SceneNodes/VornicGrassGenerator.h"
#include "System/VornicRIZiziriTypes.h"
#include "Tools/VornicNewStroke.h"
#include "Tools/VornicWaveManager.h"
#include "VRData.pb.h"

#include <memory>

using VornicWriterConvert::ToUtf8;

namespace
{
	// Document points mirror the engine's X axis; no scaling.
	void SetPoint(VornicProtoBuf::Vertex3D& Out, const FVector& Point)
	{
		Out.set_x(-Point.X);
		Out.set_y(Point.Y);
		Out.set_z(Point.Z);
	}

	FString FreshFileName(const TCHAR* Extension) { return FGuid::NewGuid().ToString(EGuidFormats::Digits) + Extension; }
}

// Lets recording writes that finish after the writer is gone find nothing to report to.
struct FVornicWriterRecordingLink
{
	VornicProtobufWriter* Writer = nullptr;
};

VornicProtobufWriter::~VornicProtobufWriter()
{
	if (RecordingLink)
	{
		RecordingLink->Writer = nullptr;
	}
}

VornicProtoBuf::Catalog* VornicProtobufWriter::processCatalog(UVornicCatalogItem* Item)
{
	auto* Out = new VornicProtoBuf::Catalog();
	if (IsValid(Item))
	{
		Out->set_url(ToUtf8(Item->ListUrl.IsEmpty() ? Item->Url : Item->ListUrl));
	}
	return Out;
}

VornicProtoBuf::VoiceCommand* VornicProtobufWriter::ProcessVoiceCommand(const FVornicVoiceCommand& Command)
{
	auto* Out = new VornicProtoBuf::VoiceCommand();
	Out->set_commandname(ToUtf8(Command.CommandName));
	Out->set_commandid(ToUtf8(RemapGuid(Command.CommandGUID)));
	// One record per tag (tags compare without regard to case), phrases joined in insertion order.
	TArray<FString> Tags;
	TArray<FString> Texts;
	for (const TPair<FString, FString>& Phrase : Command.LocalizedCommands)
	{
		const int32 Index = Tags.IndexOfByPredicate([&](const FString& Tag) { return Tag.Equals(Phrase.Key, ESearchCase::IgnoreCase); });
		if (Index == INDEX_NONE)
		{
			Tags.Add(Phrase.Key);
			Texts.Add(Phrase.Value);
		}
		else
		{
			Texts[Index] += TEXT(",") + Phrase.Value;
		}
	}
	for (int32 I = 0; I < Tags.Num(); ++I)
	{
		VornicProtoBuf::LocalizedCommands& Localized = *Out->add_commandslocale();
		Localized.set_localetag(ToUtf8(Tags[I]));
		Localized.set_commandtext(ToUtf8(Texts[I]));
	}
	return Out;
}

VornicProtoBuf::Note* VornicProtobufWriter::processNote(UVornicNote* Note)
{
	auto* Out = new VornicProtoBuf::Note();
	if (!IsValid(Note))
	{
		return Out;
	}
	Out->set_text(ToUtf8(Note->Text.ToString()));
	SetPoint(*Out->mutable_location(), Note->ViewLocation);
	SetPoint(*Out->mutable_rotation(), Note->ViewRotation.Vector());
	const FString Folder = DocumentFolder / DocumentBaseName;
	if (UTexture2D* Picture = Cast<UTexture2D>(Note->CaptureTexture))
	{
		const FString Name = FreshFileName(TEXT(".png"));
		UVornicData::SaveTextureToFile(Picture, Folder / Name);
		Out->set_captureimagepath(ToUtf8(Name));
	}
	for (const UStroke* Stroke : Note->Strokes)
	{
		if (!IsValid(Stroke))
		{
			continue;
		}
		VornicProtoBuf::Stroke& Written = *Out->add_strokes();
		for (const FVector& Point : Stroke->Points)
		{
			SetPoint(*Written.add_strokepoints(), Point);
		}
	}
	// Each recording goes through the wave manager, which stores it in the one WAV format the
	// system reads back; its report comes back on the game thread to this writer only (a later
	// writer counts its own recordings). A failed write counts too, so the save still completes.
	for (const UVoiceRecordings* Recording : Note->VoiceRecordings)
	{
		if (!IsValid(Recording) || Recording->SoundBytes.Num() > MAX_int32)
		{
			continue;
		}
		const TArray<uint8> Bytes(Recording->SoundBytes.GetData(), int32(Recording->SoundBytes.Num()));
		if (!RecordingLink)
		{
			RecordingLink = std::make_shared<FVornicWriterRecordingLink>();
			RecordingLink->Writer = this;
		}
		bWaitingForRecordings = true;
		++RecordingsStarted;
		const FString Name = FreshFileName(TEXT(".wav"));
		Out->add_voicerecordings(ToUtf8(Name));
		std::weak_ptr<FVornicWriterRecordingLink> Link = RecordingLink;
		const FString Path = Folder / Name;
		FVornicWaveManager::Get().WriteWaveFile(Path, Bytes, FVornicOnWaveFileWritten::CreateLambda([Link, Path](bool bSuccess) {
			if (!bSuccess)
			{
				UE_LOG(LogTemp, Warning, TEXT("A note recording could not be written to %s"), *Path);
			}
			if (const std::shared_ptr<FVornicWriterRecordingLink> Alive = Link.lock(); Alive && Alive->Writer)
			{
				Alive->Writer->OnRecordingWritten();
			}
		}));
	}
	return Out;
}

VornicProtoBuf::Stroke* VornicProtobufWriter::processDrawing(AVornicNewStroke* Stroke)
{
	auto* Out = new VornicProtoBuf::Stroke();
	if (IsValid(Stroke))
	{
		for (const FVector& Point : Stroke->ConvertToPointsArray())
		{
			SetPoint(*Out->add_strokepoints(), Point);
		}
	}
	return Out;
}

VornicProtoBuf::GrassGenerator* VornicProtobufWriter::processGrass(AVornicGrassGenerator* Generator)
{
	auto* Out = new VornicProtoBuf::GrassGenerator();
	if (!IsValid(Generator))
	{
		return Out;
	}
	Out->set_density(double(Generator->Density));
	Out->set_name(ToUtf8(Generator->GetGeneratorName()));
	for (const TWeakObjectPtr<AVornicTransformNode>& Surface : Generator->ParentObjects)
	{
		const AVornicTransformNode* Node = Surface.Get();
		if (IsValid(Node) && Node->GetEntityGuid().IsValid())
		{
			Out->add_nodes_guid(ToUtf8(RemapGuid(Node->GetEntityGuid())));
		}
	}
	const auto File = [this](const UTexture* Texture) {
		return ToUtf8(GetRenamedFile(SceneData ? SceneData->GetTextureFileName(Texture) : FString()));
	};
	for (const FVornicGrassPresetData& Preset : Generator->PresetsData)
	{
		if (Preset.Textures.IsEmpty() || !(Preset.Density > 0.0f))
		{
			continue;
		}
		VornicProtoBuf::Plant& Plant = *Out->add_plants();
		Plant.set_density(double(Preset.Density));
		Plant.set_name(ToUtf8(Preset.PresetName));
		for (const FVornicGrassTextureData& Set : Preset.Textures)
		{
			if (!Set.Diffuse || !Set.Ambient || !Set.Normal)
			{
				continue;
			}
			VornicProtoBuf::PlantTexture& Texture = *Plant.add_textures();
			Texture.set_diffusefile(File(Set.Diffuse));
			Texture.set_ambiantfile(File(Set.Ambient));
			Texture.set_normalfile(File(Set.Normal));
		}
	}
	return Out;
}
