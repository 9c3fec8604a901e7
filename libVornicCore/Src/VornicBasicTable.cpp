#include "VornicBasicTable.h"

namespace Vornic
{

CVornicBasicVerticesTable* CVornicBasicVerticesTable::Create()
{
	return new CVornicBasicVerticesTable();
}

CVornicBasicVerticesTable* CVornicBasicVerticesTable::CreateCopy() const
{
	auto* copy = new CVornicBasicVerticesTable();
	copy->m_elements.reserve(m_elements.size());
	for (const CVornic3DVertex* element : m_elements)
		copy->m_elements.push_back(new CVornic3DVertex(*element));
	return copy;
}

CVornicBasicFloatVerticesTable* CVornicBasicFloatVerticesTable::Create()
{
	return new CVornicBasicFloatVerticesTable();
}

CVornicBasicFloatVerticesTable::~CVornicBasicFloatVerticesTable() = default;

unsigned long CVornicBasicFloatVerticesTable::Size() const
{
	return static_cast<unsigned long>(m_packed.size() / 3);
}

unsigned long CVornicBasicFloatVerticesTable::PushBack(CVornic3DVertex* element)
{
	m_packed.push_back(static_cast<float>(element->X()));
	m_packed.push_back(static_cast<float>(element->Y()));
	m_packed.push_back(static_cast<float>(element->Z()));
	delete element;
	return Size() - 1;
}

void CVornicBasicFloatVerticesTable::RemoveLast()
{
	if (m_packed.size() >= 3)
		m_packed.resize(m_packed.size() - 3);
}

CVornic3DVertex* CVornicBasicFloatVerticesTable::At(unsigned long index) const
{
	if (index >= Size())
		m_value.SetXYZ(0.0, 1.0, 0.0);
	else
		m_value.SetXYZ(m_packed[3 * index], m_packed[3 * index + 1], m_packed[3 * index + 2]);
	return &m_value;
}

void CVornicBasicFloatVerticesTable::ModifyAt(unsigned long index, CVornic3DVertex value)
{
	if (index >= Size())
		return;
	m_packed[3 * index] = static_cast<float>(value.X());
	m_packed[3 * index + 1] = static_cast<float>(value.Y());
	m_packed[3 * index + 2] = static_cast<float>(value.Z());
}

// The float form resizes and clears its packed records (new records are (0, 0, 0)).
void CVornicBasicFloatVerticesTable::Resize(unsigned long n)
{
	m_packed.resize(3 * static_cast<size_t>(n), 0.0f);
}

void CVornicBasicFloatVerticesTable::Clear(bool release)
{
	m_packed.clear();
	if (release)
		m_packed.shrink_to_fit();
}

CVornicBasicVerticesTable* CVornicBasicFloatVerticesTable::CreateCopy() const
{
	auto* copy = new CVornicBasicFloatVerticesTable();
	copy->m_packed = m_packed;
	return copy;
}

CVornicBasicTextureCoordinatesTable* CVornicBasicTextureCoordinatesTable::Create()
{
	return new CVornicBasicTextureCoordinatesTable();
}

CVornicBasicTextureCoordinatesTable* CVornicBasicTextureCoordinatesTable::CreateCopy() const
{
	auto* copy = new CVornicBasicTextureCoordinatesTable();
	for (const CVornicTextureCoordinate* element : m_elements)
		copy->m_elements.push_back(new CVornicTextureCoordinate(*element));
	return copy;
}

CVornicBasicFloatTextureCoordinatesTable* CVornicBasicFloatTextureCoordinatesTable::Create()
{
	return new CVornicBasicFloatTextureCoordinatesTable();
}

CVornicBasicFloatTextureCoordinatesTable::~CVornicBasicFloatTextureCoordinatesTable() = default;

unsigned long CVornicBasicFloatTextureCoordinatesTable::Size() const
{
	return static_cast<unsigned long>(m_packed.size() / 2);
}

unsigned long CVornicBasicFloatTextureCoordinatesTable::PushBack(CVornicTextureCoordinate* element)
{
	m_packed.push_back(static_cast<float>(element->U()));
	m_packed.push_back(static_cast<float>(element->V()));
	delete element;
	return Size() - 1;
}

void CVornicBasicFloatTextureCoordinatesTable::RemoveLast()
{
	if (m_packed.size() >= 2)
		m_packed.resize(m_packed.size() - 2);
}

CVornicTextureCoordinate* CVornicBasicFloatTextureCoordinatesTable::At(unsigned long index) const
{
	if (index >= Size())
		m_value.SetUV(0.0, 0.0);
	else
		m_value.SetUV(m_packed[2 * index], m_packed[2 * index + 1]);
	return &m_value;
}

void CVornicBasicFloatTextureCoordinatesTable::ModifyAt(unsigned long index, CVornicTextureCoordinate value)
{
	if (index >= Size())
		return;
	m_packed[2 * index] = static_cast<float>(value.U());
	m_packed[2 * index + 1] = static_cast<float>(value.V());
}

void CVornicBasicFloatTextureCoordinatesTable::Resize(unsigned long n)
{
	m_packed.resize(2 * static_cast<size_t>(n), 0.0f);
}

void CVornicBasicFloatTextureCoordinatesTable::Clear(bool release)
{
	m_packed.clear();
	if (release)
		m_packed.shrink_to_fit();
}

CVornicBasicTextureCoordinatesTable* CVornicBasicFloatTextureCoordinatesTable::CreateCopy() const
{
	auto* copy = new CVornicBasicFloatTextureCoordinatesTable();
	copy->m_packed = m_packed;
	return copy;
}

} // namespace Vornic
