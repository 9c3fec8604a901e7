#include "Data/VornicData.h"

#include "Package/VornicCatalogItem.h"
#include "SceneNodes/VornicGrassGenerator.h"
#include "UObject/UObjectGlobals.h"

TArray<AVornicGrassGenerator*> UVornicData::GetAllGrassGenerators() const
{
	TArray<AVornicGrassGenerator*> Out;
	for (const TWeakObjectPtr<AVornicGrassGenerator>& Generator : GrassGenerators)
	{
		if (AVornicGrassGenerator* Live = Generator.Get())
		{
			Out.Add(Live);
		}
	}
	return Out;
}

void UVornicData::AddGrassGenerator(AVornicGrassGenerator* Generator)
{
	if (IsValid(Generator))
	{
		GrassGenerators.Add(Generator);
	}
}

UVornicCatalogItem* UVornicData::GetCatalogsRootNode()
{
	if (!IsValid(CatalogsRootNode))
	{
		CatalogsRootNode = NewObject<UVornicCatalogItem>(this);
	}
	return CatalogsRootNode;
}

void UVornicData::SetAllCatalogs(const TArray<UVornicCatalogItem*>& Items)
{
	UVornicCatalogItem* Root = GetCatalogsRootNode();
	for (UVornicCatalogItem* Item : Items)
	{
		if (Item)
		{
			Root->Children.Add(Item);
		}
	}
}

void UVornicData::ReplaceHelpRootNode(int32 /*ResultCode*/, UVornicCatalogItem* Item, UVornicCatalogItem* /*Parent*/)
{
	if (IsValid(Item))
	{
		RootHelpCatalog = Item;
	}
}

FVornicVoiceCommand UVornicData::GetCommandWithGuid(const FVornicGUID& Guid) const
{
	for (const FVornicVoiceCommand& Command : VoiceCommands)
	{
		if (Command.CommandGUID == Guid)
		{
			return Command;
		}
	}
	return FVornicVoiceCommand();
}
