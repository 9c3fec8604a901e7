/*
 * Draws a measured line between two indicators, with a coloured beam and a distance label at its
 * middle. Each Server_ method only forwards to its Clients_ counterpart, which does the work;
 * Initilize_Internal builds the components and the other methods move, relabel or recolour them.
 * The replicated fields give a second way in: RefreshFromReplication builds or redraws the
 * connector from them once both ends have a location. The label is computed from the indicators'
 * own Location, so these must be up to date before the text is made.
 */
#include "Tools/VornicVRAnnotationConnector.h"

#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/TextRenderComponent.h"
#include "Engine/StaticMesh.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Net/UnrealNetwork.h"
#include "UObject/UObjectGlobals.h"
#include "Tools/VornicBeamSegment.h"
#include "Tools/VornicVRAnnotationIndicator.h"

namespace
{
	const TCHAR* const LineMaterialPath = TEXT("/Game/VRContent/VirtualReality/Materials/M_ConnectorMaterial.M_ConnectorMaterial");
	const TCHAR* const LabelMaterialPath = TEXT("/Game/VornicGUI/TextMaterial.TextMaterial");
	const TCHAR* const BeamMeshPath = TEXT("/Game/VRContent/VirtualReality/Meshes/BeamMesh.BeamMesh");
	const FLinearColor HighlightRed(1.f, 0.f, 0.f, 1.f);
}

// Shared by all connectors of this process, so successive measures get successive colours.
int32 AVornicVRAnnotationConnector::NextColorIndex = 0;

AVornicVRAnnotationConnector::AVornicVRAnnotationConnector()
{
	PrimaryActorTick.bCanEverTick = false;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
	// Hidden and without collision until BeginPlay turns both back on.
	SetActorHiddenInGame(true);
	SetActorEnableCollision(false);
	bReplicates = true;
	bAlwaysRelevant = true;
	// A missing asset leaves a null pointer without a load warning, which is why later code tests
	// each of the three before using it.
	ConnectorMaterial = LoadObject<UMaterial>(nullptr, LineMaterialPath, nullptr, LOAD_NoWarn);
	TextMaterial = LoadObject<UMaterial>(nullptr, LabelMaterialPath, nullptr, LOAD_NoWarn);
	BeamMesh = LoadObject<UStaticMesh>(nullptr, BeamMeshPath, nullptr, LOAD_NoWarn);
}

void AVornicVRAnnotationConnector::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// These five values are enough to rebuild the connector elsewhere; the components and dynamic
	// materials are made locally and are not listed.
	DOREPLIFETIME(AVornicVRAnnotationConnector, FirstIndicator);
	DOREPLIFETIME(AVornicVRAnnotationConnector, SecondIndicator);
	DOREPLIFETIME(AVornicVRAnnotationConnector, ConnectorColor);
	DOREPLIFETIME(AVornicVRAnnotationConnector, bLabelMetric);
	DOREPLIFETIME(AVornicVRAnnotationConnector, bInitialised);
}

void AVornicVRAnnotationConnector::BeginPlay()
{
	Super::BeginPlay();
	SetActorHiddenInGame(false);
	SetActorEnableCollision(true);
}

const TArray<FLinearColor>& AVornicVRAnnotationConnector::FlatUIColors()
{
	// Built on the first call and kept, so the returned reference stays valid. The table holds
	// sRGB bytes, which are converted to the linear values that material parameters take.
	static const TArray<FLinearColor> Colors = []
	{
		const uint8 Table[13][3] = {{247, 159, 31}, {238, 90, 36}, {0, 148, 50}, {0, 98, 102}, {18, 137, 167}, {255, 195, 18}, {6, 82, 221},
			{6, 82, 221}, {27, 20, 100}, {237, 76, 103}, {181, 52, 113}, {131, 52, 113}, {111, 30, 81}};
		TArray<FLinearColor> Out;
		for (const auto& Entry : Table)
		{
			Out.Add(FLinearColor::FromSRGBColor(FColor(Entry[0], Entry[1], Entry[2], 255)));
		}
		return Out;
	}();
	return Colors;
}

// The colour is picked here, once, and travels with the call; picking it in Initilize_Internal
// would let each machine's own NextColorIndex decide.
void AVornicVRAnnotationConnector::Initilize(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second, bool bMetric)
{
	// Entries 0 to 11 repeat; the last entry of the palette is never picked.
	const FLinearColor Color = FlatUIColors()[NextColorIndex % 12];
	NextColorIndex = (NextColorIndex + 1) % 12;
	Server_Initilize(First, Second, bMetric, Color);
}

void AVornicVRAnnotationConnector::Server_Initilize_Implementation(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second,
	bool bMetric, FLinearColor Color)
{
	Clients_Initilize(First, Second, bMetric, Color);
}

void AVornicVRAnnotationConnector::Clients_Initilize_Implementation(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second,
	bool bMetric, FLinearColor Color)
{
	Initilize_Internal(First, Second, bMetric, Color);
}

// May run again on a built connector: each component and material is created only if absent, while
// ends, colour, position and label are set anew.
void AVornicVRAnnotationConnector::Initilize_Internal(AVornicVRAnnotationIndicator* First, AVornicVRAnnotationIndicator* Second, bool bMetric,
	const FLinearColor& Color)
{
	if (TextMaterial && !TextMaterialDynamic)
	{
		TextMaterialDynamic = UMaterialInstanceDynamic::Create(TextMaterial, this);
	}
	if (ConnectorMaterial && !ConnectorMaterialNormal)
	{
		ConnectorMaterialNormal = UMaterialInstanceDynamic::Create(ConnectorMaterial, this);
		ConnectorMaterialHighlight = UMaterialInstanceDynamic::Create(ConnectorMaterial, this);
	}
	FirstIndicator = First;
	SecondIndicator = Second;
	ConnectorColor = Color;
	bLabelMetric = bMetric;
	bInitialised = true;
	// An end that is not valid counts as the world origin for placing the line; GenerateText then
	// keeps the label as it was.
	const FVector A = IsValid(First) ? First->Location : FVector::ZeroVector;
	const FVector B = IsValid(Second) ? Second->Location : FVector::ZeroVector;
	// Without the beam mesh or its material there is no line, yet the label below is still made.
	if (BeamMesh && ConnectorMaterialNormal && !Mesh)
	{
		Mesh = NewObject<UStaticMeshComponent>(this, TEXT("Connector"));
		Mesh->SetupAttachment(GetRootComponent());
		// Absolute transforms let the line be placed in world coordinates, whatever the actor's
		// root does.
		Mesh->SetAbsolute(true, true, true);
		Mesh->SetStaticMesh(BeamMesh);
		Mesh->SetRelativeScale3D(FVector::OneVector);
		Mesh->SetVisibility(true);
		Mesh->SetMobility(EComponentMobility::Movable);
		Mesh->SetCollisionProfileName(TEXT("MeasurementIndicator"));
		Mesh->SetMaterial(0, ConnectorMaterialNormal);
		Mesh->RegisterComponent();
	}
	// Text also serves as the mark that this connector has been built: RefreshFromReplication runs
	// the full set-up only while it is null.
	if (!Text)
	{
		Text = NewObject<UTextRenderComponent>(this, TEXT("Text"));
		Text->SetupAttachment(GetRootComponent());
		Text->SetAbsolute(true, true, true);
		Text->SetMobility(EComponentMobility::Movable);
		Text->SetCollisionResponseToAllChannels(ECR_Ignore);
		Text->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Text->SetWorldSize(24.f);
		Text->SetHorizontalAlignment(EHTA_Center);
		Text->SetTextMaterial(TextMaterialDynamic);
		Text->SetVisibility(true);
		Text->RegisterComponent();
	}
	PlaceLine(A, B);
	// Depends on FirstIndicator and SecondIndicator having been assigned above, since GenerateText
	// reads the members and not the parameters.
	Text->SetText(FText::FromString(GenerateText(bMetric)));
	UpdateColor(Color);
}

void AVornicVRAnnotationConnector::PlaceLine(const FVector& Start, const FVector& End)
{
	const FVector Direction = End - Start;
	VornicBeamSegment::Place(Mesh, Start, End);
	if (Text)
	{
		// The label sits halfway: a line from X 100 to X 300 has a Direction of 200 and puts it at
		// X 200.
		Text->SetWorldLocation(Start + Direction / 2.0);
	}
}

void AVornicVRAnnotationConnector::Server_UpdateConnector_Implementation(FVector Start, FVector End, bool bMetric)
{
	Clients_UpdateConnector(Start, End, bMetric);
}

// Start and End move only the line. The label is measured from the indicators, so they must have
// been moved first for the number to match what is drawn.
void AVornicVRAnnotationConnector::Clients_UpdateConnector_Implementation(FVector Start, FVector End, bool bMetric)
{
	bLabelMetric = bMetric;
	PlaceLine(Start, End);
	if (Text)
	{
		// The label measures between the ends themselves.
		Text->SetText(FText::FromString(GenerateText(bMetric)));
	}
}

void AVornicVRAnnotationConnector::Server_UpdateTextUnit_Implementation(bool bMetric)
{
	Clients_UpdateTextUnit(bMetric);
}

void AVornicVRAnnotationConnector::Clients_UpdateTextUnit_Implementation(bool bMetric)
{
	bLabelMetric = bMetric;
	if (Text)
	{
		Text->SetText(FText::FromString(GenerateText(bMetric)));
	}
}

void AVornicVRAnnotationConnector::Server_ReplaceIndicator_Implementation(AVornicVRAnnotationIndicator* New, AVornicVRAnnotationIndicator* Old)
{
	Clients_ReplaceIndicator(New, Old);
}

// Swaps the end only; the line and label stay as they are until the next update.
void AVornicVRAnnotationConnector::Clients_ReplaceIndicator_Implementation(AVornicVRAnnotationIndicator* New, AVornicVRAnnotationIndicator* Old)
{
	if (Old == FirstIndicator)
	{
		FirstIndicator = New;
	}
	else
	{
		SecondIndicator = New;
	}
	if (IsValid(New))
	{
		// The indicator refreshes the connectors in this list when its replicated values arrive,
		// so a new end must know its connector; AddUnique keeps a repeated call from listing it
		// twice.
		New->MyConnectors.AddUnique(this);
	}
}

void AVornicVRAnnotationConnector::Server_EnableCollision_Implementation(bool bEnable)
{
	Clients_EnableCollision(bEnable);
}

void AVornicVRAnnotationConnector::Clients_EnableCollision_Implementation(bool bEnable)
{
	if (!IsActorBeingDestroyed())
	{
		// Mesh may still be null here; SetMeasureCollision returns at once in that case.
		AVornicVRAnnotationIndicator::SetMeasureCollision(Mesh, bEnable);
	}
}

void AVornicVRAnnotationConnector::UpdateTextRotation(const FVector& ViewLocation)
{
	if (!Text)
	{
		return;
	}
	// A viewer exactly at the label gives a zero vector, and with it a zero rotation, instead of a
	// division by zero.
	const FVector Direction = (ViewLocation - Text->GetComponentLocation()).GetSafeNormal(1e-8);
	const FRotator Rotation = Direction.Rotation();
	// Roll is fixed at zero so the text faces the viewer without tilting sideways.
	Text->SetWorldRotation(FRotator(Rotation.Pitch, Rotation.Yaw, 0.0));
}

// The line and the label share the connector's colour; the highlight material is red whatever
// colour is passed.
void AVornicVRAnnotationConnector::UpdateColor(const FLinearColor& Color)
{
	if (ConnectorMaterialNormal)
	{
		ConnectorMaterialNormal->SetVectorParameterValue(TEXT("Color"), Color);
	}
	if (TextMaterialDynamic)
	{
		TextMaterialDynamic->SetVectorParameterValue(TEXT("Color"), Color);
	}
	if (ConnectorMaterialHighlight)
	{
		ConnectorMaterialHighlight->SetVectorParameterValue(TEXT("Color"), HighlightRed);
	}
}

FString AVornicVRAnnotationConnector::GenerateText(bool bMetric) const
{
	if (!IsValid(FirstIndicator) || !IsValid(SecondIndicator))
	{
		// With an end missing there is nothing to measure, so the text already shown is returned
		// and setting it again changes nothing.
		return GetLabel();
	}
	// World units are centimetres: ends 150 units apart give 1.50m, or 4'11" in feet and inches.
	const float Metres = static_cast<float>((SecondIndicator->Location - FirstIndicator->Location).Size() / 100.0);
	if (bMetric)
	{
		return FString::Printf(TEXT("%.2fm"), Metres);
	}
	const float Feet = static_cast<float>(static_cast<double>(Metres) / 0.3048);
	uint32 WholeFeet = static_cast<uint32>(Feet);
	uint32 Inches = static_cast<uint32>((Feet - static_cast<float>(WholeFeet)) * 12.f + 0.5f);
	// Rounding can reach a full foot. 182 units are about 5.971 feet, whose 0.971 rounds to 12
	// inches, so the label reads 6'0" and not 5'12".
	if (Inches >= 12)
	{
		++WholeFeet;
		Inches = 0;
	}
	return FString::Printf(TEXT("%u'%u\""), WholeFeet, Inches);
}

FString AVornicVRAnnotationConnector::GetLabel() const
{
	return Text ? Text->Text.ToString() : FString();
}

void AVornicVRAnnotationConnector::SetHighlighted(bool bHighlighted)
{
	if (Mesh && !IsActorBeingDestroyed())
	{
		// If the wanted material was never made, the line keeps the one it has.
		if (UMaterialInstanceDynamic* Material = bHighlighted ? ConnectorMaterialHighlight : ConnectorMaterialNormal)
		{
			Mesh->SetMaterial(0, Material);
		}
	}
}

// Gives null for an indicator that is neither end of this connector.
AVornicVRAnnotationIndicator* AVornicVRAnnotationConnector::GetOtherEnd(const AVornicVRAnnotationIndicator* Indicator) const
{
	if (Indicator == FirstIndicator)
	{
		return SecondIndicator;
	}
	return Indicator == SecondIndicator ? FirstIndicator : nullptr;
}

void AVornicVRAnnotationConnector::OnRep_Measure()
{
	RefreshFromReplication();
}

// The connector's fields and its indicators' locations can arrive in any order. Each arrival leads
// here, and nothing is drawn until the set is complete, so the last one to come does the work.
void AVornicVRAnnotationConnector::RefreshFromReplication()
{
	if (!bInitialised || !IsValid(FirstIndicator) || !IsValid(SecondIndicator) || !FirstIndicator->bHasLocation || !SecondIndicator->bHasLocation)
	{
		return;
	}
	if (!Text)
	{
		Initilize_Internal(FirstIndicator, SecondIndicator, bLabelMetric, ConnectorColor);
		return;
	}
	PlaceLine(FirstIndicator->Location, SecondIndicator->Location);
	Text->SetText(FText::FromString(GenerateText(bLabelMetric)));
	UpdateColor(ConnectorColor);
}

TOptional<FString> AVornicVRAnnotationConnector::FindRulerId(const TMap<FString, TWeakObjectPtr<AVornicVRAnnotationConnector>>& Map,
	const AVornicVRAnnotationConnector* Connector)
{
	for (const TPair<FString, TWeakObjectPtr<AVornicVRAnnotationConnector>>& Entry : Map)
	{
		// The null test matters: a map entry whose connector has been destroyed also resolves to
		// null and would otherwise match a null argument.
		if (Connector && Entry.Value.Get() == Connector)
		{
			return Entry.Key;
		}
	}
	return {};
}
