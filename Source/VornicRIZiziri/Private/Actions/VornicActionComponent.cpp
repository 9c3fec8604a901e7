#include "Actions/VornicActionComponent.h"

UVornicActionComponent::UVornicActionComponent()
{
}
