// The scene-logic section of the document: scene variables and their watchers, event-response
// system groups and systems, docking links, catalogs, voice commands, the event diagrams of the
// opened packages, notes, drawings and grass generators.
#include "DocumentWriter/VornicProtobufWriter.h"
#include "Managers/VornicSnapManager.h"

#include "Actions/VornicActionDockComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicEventDiagram.h"
#include "Data/VornicPackage.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicEventResponseSystem.h"
#include "EventsSystems/VornicWatchVariable.h"
#include "Managers/VornicDockingManager.h"
#include "Package/VornicCatalogItem.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicNewStroke.h"
#include "System/VornicRIZiziriTypes.h"
#include "Tools/VornicNote.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Section.pb.h"
#include "System/VornicViewerGameState.h"
#include "VRData.pb.h"

using VornicWriterConvert::ToUtf8;

namespace
{
	VornicProtoBuf::VREventsVariable::VariableType DocumentVariableType(EVariableType Type)
	{
		switch (Type)
		{
		case EVariableType::BOOL:
			return VornicProtoBuf::VREventsVariable::BOOL;
		case EVariableType::INTEGER:
			return VornicProtoBuf::VREventsVariable::INTEGER;
		case EVariableType::NUMBER:
			return VornicProtoBuf::VREventsVariable::DOUBLE;
		case EVariableType::TIME:
			return VornicProtoBuf::VREventsVariable::TIME;
		default:
			return VornicProtoBuf::VREventsVariable::STRING;
		}
	}

	VornicProtoBuf::VREventDiagram::DiagramType DocumentDiagramType(int32 Kind)
	{
		return Kind == 1 ? VornicProtoBuf::VREventDiagram::Template
			: Kind == 2 ? VornicProtoBuf::VREventDiagram::Dynamic
						: VornicProtoBuf::VREventDiagram::Default;
	}
} // namespace

void VornicProtobufWriter::processVRDataSection(VornicProtoBuf::Document& Doc)
{
	VornicProtoBuf::VRSection& Section = *Doc.add_sections()->mutable_vrdata();
	const AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
	if (IsValid(Events))
	{
		// The copies a template group makes per query result are rebuilt on every run:
		// the document keeps only the templates.
		for (const UEventsVariable* Variable : Events->Variables)
		{
			if (!IsValid(Variable) || Variable->bTemplateClone)
			{
				continue;
			}
			const std::string Key = ToUtf8(RemapGuid(Variable->VariableGUID));
			VornicProtoBuf::VREventsVariable& Out = *Section.add_eventsvariables();
			Out.set_uuid(Key);
			Out.set_name(ToUtf8(Variable->Name));
			Out.set_initialvalue(ToUtf8(Variable->ValueToString()));
			Out.set_type(DocumentVariableType(Variable->VariableType));
			if (Events->IsWatchingVariabale(Variable->VariableGUID))
			{
				VornicProtoBuf::WatchVariableData& Watch = *Section.add_watchvariables();
				Watch.set_variableuuid(Key);
				UVornicWatchVariable* const* Watcher = Events->WatchVariableMap.Find(Variable->VariableGUID);
				if (const auto* Sequence = Watcher ? Cast<UVornicWatchVariableSequence>(*Watcher) : nullptr)
				{
					Watch.mutable_sequence()->set_sequenceid(ToUtf8(RemapGuid(Sequence->SequenceGUID)));
				}
			}
		}
		for (const TPair<FVornicGUID, TSharedPtr<FEventResponseSystemGroup>>& Entry : Events->Groups)
		{
			const FEventResponseSystemGroup* Group = Entry.Value.Get();
			if (!Group)
			{
				continue;
			}
			VornicProtoBuf::VREventResponseSystemGroup& Out = *Section.add_eventresponsesystemgroups();
			Out.set_groupid(ToUtf8(RemapGuid(Group->GroupGUID)));
			Out.set_name(ToUtf8(Group->Name));
			if (Group->bIsTemplate)
			{
				Out.mutable_template_()->set_queryguid(ToUtf8(RemapGuid(Group->QueryGUID)));
			}
		}
		for (UVornicEventResponseSystem* System : Events->EventSystems)
		{
			if (IsValid(System) && System->bIsTemplateInstance)
			{
				continue;
			}
			if (VornicProtoBuf::VREventResponseSystem* Record = processEventResponseSystem(System))
			{
				Section.mutable_eventresponsesystems()->AddAllocated(Record);
			}
		}
	}

	const UVornicDockingManager* Docking = GameState ? GameState->DockingManagerInstance : nullptr;
	if (IsValid(Docking))
	{
		TSet<const UVornicActionDockComponent*> Seen;
		for (const TWeakObjectPtr<UVornicActionDockComponent>& Weak : Docking->Docks)
		{
			const UVornicActionDockComponent* Dock = Weak.Get();
			if (!Dock || Seen.Contains(Dock))
			{
				continue;
			}
			Seen.Add(Dock);
			const AVornicTransformNode* Owner = Cast<AVornicTransformNode>(Dock->GetOwner());
			if (!IsValid(Owner))
			{
				continue;
			}
			const std::string DockKey = ToUtf8(RemapGuid(Owner->GetEntityGuid()));
			for (const TPair<FVornicGUID, FMatrix>& Link : Dock->DockTargetsByGuid)
			{
				VornicProtoBuf::DockingInfo& Out = *Section.add_dockinginformation();
				Out.set_dockguid(DockKey);
				Out.set_targetguid(ToUtf8(RemapGuid(Link.Key)));
				VornicWriterConvert::WriteMatrix(Link.Value, *Out.mutable_relativematrix());
			}
		}
	}

	if (SceneData)
	{
		// Catalogs that came from one list write its location once (the first one wins).
		TSet<FString> CatalogUrls;
		UVornicCatalogItem* Catalogs = SceneData->GetCatalogsRootNode();
		for (UVornicCatalogItem* Item : Catalogs ? Catalogs->Children : TArray<UVornicCatalogItem*>())
		{
			std::unique_ptr<VornicProtoBuf::Catalog> Record(processCatalog(Item));
			const FString Url = UTF8_TO_TCHAR(Record->url().c_str());
			if (!CatalogUrls.Contains(Url.ToLower()))
			{
				CatalogUrls.Add(Url.ToLower());
				Section.mutable_catalogs()->AddAllocated(Record.release());
			}
		}
		for (const FVornicVoiceCommand& Command : SceneData->GetAllCommands())
		{
			Section.mutable_voicecommands()->AddAllocated(ProcessVoiceCommand(Command));
		}
	}

	for (const UVornicPackage* Package : ValidPackages)
	{
		if (!IsValid(Package))
		{
			continue;
		}
		for (const FVornicEventDiagram& Diagram : Package->GetAllEventDiagrams())
		{
			VornicProtoBuf::VREventDiagram& Out = *Section.add_eventdiagrams();
			Out.set_guid(ToUtf8(RemapGuid(Diagram.Guid)));
			Out.set_name(ToUtf8(Diagram.Name));
			Out.set_jsoncontent(ToUtf8(Diagram.GetFixedJsonContent(Package)));
			Out.set_type(DocumentDiagramType(Diagram.Type));
		}
	}
	if (SceneData)
	{
		for (UVornicNote* Note : SceneData->GetAllNotes())
		{
			Section.mutable_notes()->AddAllocated(processNote(Note));
		}
	}
	if (const AVornicDrawingManager* Drawings = GameState ? GameState->GetDrawingManager() : nullptr; IsValid(Drawings))
	{
		for (const TPair<FGuid, AVornicNewStroke*>& Entry : Drawings->StrokesByGuid)
		{
			Section.mutable_drawings()->AddAllocated(processDrawing(Entry.Value));
		}
	}
	if (SceneData)
	{
		for (AVornicGrassGenerator* Generator : SceneData->GetAllGrassGenerators())
		{
			Section.mutable_grassgenerators()->AddAllocated(processGrass(Generator));
		}
	}
	// The scene's snapping settings, so that a saved scene snaps as it did (centimetres to metres).
	if (const UVornicSnapManager* Snap = GameState ? GameState->VornicSnapManagerInstance : nullptr; IsValid(Snap))
	{
		const FSnapSettings Settings = Snap->GetSnapSettings();
		VornicProtoBuf::SnappingSocketSettings& Out = *Section.mutable_snappingsocketsettings();
		Out.set_searchdistance(Settings.SearchDist / 100.0);
		Out.set_maxangle(Settings.MaxAngle);
		Out.set_obstructiondistance(Settings.bSnapOpenOnly ? Settings.OpenCheckRadius / 100.0 : 0.0);
	}
}
