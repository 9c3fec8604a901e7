#include "../Foundation/MemoryArchive.h"
#include "VornicArchivableFactory.h"
#include "VornicDesignerDocument.h"

#include <gtest/gtest.h>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

CVornicFont FontNamed(const wchar_t* name)
{
	CVornicFont font;
	font.SetFontName(CVornicString(name));
	return font;
}

CVornicTextContainer Runs(std::vector<std::pair<const wchar_t*, const wchar_t*>> runs)
{
	CVornicTextContainer container;
	for (auto& [text, font] : runs)
		container.m_runs.emplace_back(CVornicString(text), CVornicColor(), FontNamed(font), false);
	return container;
}

class Designer : public ::testing::Test
{
protected:
	void SetUp() override { registerCoreArchivable(); }
};

} // namespace

TEST_F(Designer, ComponentKindsAndDefaults)
{
	struct Case
	{
		CVornicDesignerComponent* component;
		int type;
	};
	std::vector<Case> cases{{new CVornicDesignerComponent(), 0}, {new CVornicDesignerColoredComponent(), 0},
		{new CVornicDesignerText(), 1}, {new CVornicDesignerLabel(), 2}, {new CVornicDesignerLink(), 3},
		{new CVornicDesignerLine(), 4}, {new CVornicDesignerRect(), 5}, {new CVornicDesignerImage(), 6},
		{new CVornicDesigner3DArea(), 7}, {new CVornicDesignerFormTextBox(), 8}};
	for (Case& c : cases)
	{
		CVornicPtr<CVornicDesignerComponent> held(c.component);
		EXPECT_EQ(held->GetType(), c.type);
		if (auto* rect = dynamic_cast<CVornicDesignerRect*>(held.get()))
		{
			EXPECT_EQ(rect->GetPenWidth(), 1);
		}
		if (auto* colored = dynamic_cast<CVornicDesignerColoredComponent*>(held.get()))
		{
			EXPECT_EQ(colored->GetShadingMode(), 3);
			EXPECT_TRUE(colored->getLinearStops().empty());
		}
	}
}

TEST_F(Designer, ShadingPointsLinesAndLinks)
{
	CVornicDesignerRect rect;
	rect.SetLocation(100, 200);
	rect.SetLinearShading(10, 20, 30, 40, {{0.0, CVornicColor(1, 0, 0, 1)}, {1.0, CVornicColor(0, 0, 1, 1)}});
	EXPECT_EQ(rect.GetX0(), 110);
	EXPECT_EQ(rect.GetY0(), 220);
	EXPECT_EQ(rect.GetX1(), 130);
	EXPECT_EQ(rect.GetY1(), 240);
	rect.SetLocation(0, 0);
	EXPECT_EQ(rect.GetX1(), 30);
	rect.SetLinearShading(1, 2, 3, 4, rect.getLinearStops());
	EXPECT_EQ(rect.getLinearStops().size(), 2u);

	CVornicDesignerLine line;
	line.SetLocation(50, 50);
	line.SetEndPoint(80, 10);
	EXPECT_EQ(line.GetWidth(), -30);
	EXPECT_EQ(line.GetHeight(), 40);
	EXPECT_EQ(line.GetEndX(), 80);
	EXPECT_EQ(line.GetEndY(), 10);

	CVornicDesignerText text;
	CVornicDesignerImage image;
	for (const auto& [link, has] : std::vector<std::pair<const wchar_t*, bool>>{
			 {L"", false}, {L"http://", false}, {L"HTTP://", true}, {L"http://a", true}})
	{
		text.SetLink(CVornicString(link));
		image.SetLink(CVornicString(link));
		EXPECT_EQ(text.HasLink(), has) << CVornicString(link).toStdString();
		EXPECT_EQ(image.HasLink(), has);
	}
}

TEST_F(Designer, ZValueIsRewrittenIntoTheHtml)
{
	struct Case
	{
		const wchar_t* html;
		int z;
		const char* expected;
	};
	for (const Case& c : {Case{L"<p style=\"z-index:3; color:red\">", 12, "<p style=\"z-index:12; color:red\">"},
			 Case{L"<p style=\"z-index:3 color:red", -1, "<p style=\"z-index:-1"},
			 Case{L"<p>plain</p>", 5, "<p>plain</p>"},
			 Case{L"<p style=\"z-index:1;\">caf\u00e9</p>", 2, "<p style=\"z-index:2;\">caf&#x00e9;</p>"}})
	{
		CVornicDesignerLabel label;
		label.SetHtml(CVornicString(c.html));
		label.SetZValue(c.z);
		EXPECT_EQ(label.GetZValue(), c.z);
		EXPECT_EQ(label.GetHtml().toStdString(), c.expected);
	}
}

TEST_F(Designer, FormattedTextCopiesDeeply)
{
	CVornicTextContainer container = Runs({{L"ab", L"F"}, {L"cd", L"G"}});
	CVornicTextContainer copy(container);
	ASSERT_EQ(copy.m_runs.size(), 2u);
	EXPECT_EQ(copy.m_runs[1].m_font.FontName(), CVornicString(L"G"));
	copy.m_runs[0].m_text = CVornicString(L"changed");
	EXPECT_EQ(container.m_runs[0].m_text, CVornicString(L"ab"));
	CVornicTextContainer three = Runs({{L"1", L"F"}, {L"2", L"F"}, {L"3", L"F"}});
	three = Runs({{L"x", L"F"}});
	EXPECT_EQ(three.m_runs.size(), 1u);
	CVornicTextWithFormat run;
	EXPECT_TRUE(run.m_text.IsEmpty());
	EXPECT_FALSE(run.m_option);
}

TEST_F(Designer, DocumentQueriesFontsInCollectionOrder)
{
	CVornicDesignerDocument page;
	EXPECT_EQ(page.DesignDPI(), 72);
	EXPECT_EQ(page.BackgroundColor(), CVornicColor(1, 1, 1, 1));
	EXPECT_DOUBLE_EQ(CVornicDesignerDocument::ScreenDPI(), 72.0);

	auto make = [](CVornicDesignerText* text, const wchar_t* content) {
		text->AddTextContainer(Runs({{content, L"F"}}));
		return CVornicPtr<CVornicDesignerComponent>(text);
	};
	page.AddComponent(make(new CVornicDesignerText(), L"T1"));
	page.AddComponent(make(new CVornicDesignerLabel(), L"A1"));
	page.AddComponent(make(new CVornicDesignerLink(), L"K1"));
	page.AddComponent(make(new CVornicDesignerLabel(), L"A2"));
	page.AddComponent(make(new CVornicDesignerText(), L"T2"));
	page.AddComponent(CVornicPtr<CVornicDesignerComponent>());
	CVornicDesignerText* other = new CVornicDesignerText();
	other->AddTextContainer(Runs({{L"x", L"G"}}));
	page.AddComponent(other);
	EXPECT_EQ(page.GetComponents().size(), 6u);
	EXPECT_EQ(page.Query(2).size(), 2u);

	auto& map = page.GetFontsAndAllStringsUsingIt();
	EXPECT_EQ(map.size(), 2u);
	EXPECT_EQ(map[CVornicString(L"F")], CVornicString(L"T1T2A1K1A2"));
	EXPECT_EQ(page.GetFontsAndAllStringsUsingIt()[CVornicString(L"F")], CVornicString(L"T1T2A1K1A2"));
	EXPECT_EQ(page.ListAllFonts().size(), 6u);

	CVornicPtr<CVornicDesignerComponent> twice(new CVornicDesignerRect());
	page.AddComponent(twice);
	page.AddComponent(twice);
	EXPECT_TRUE(page.RemoveComponent(twice));
	EXPECT_EQ(page.Query(5).size(), 1u);
	CVornicDesignerRect stranger;
	EXPECT_FALSE(page.RemoveComponent(&stranger));
	page.SetComponentVector({twice, CVornicPtr<CVornicDesignerComponent>()});
	EXPECT_EQ(page.GetComponents().size(), 1u);
}

TEST_F(Designer, DocumentAndComponentsRoundTrip)
{
	CVornicDesignerDocument page;
	page.SetDesignDPI(96);
	page.SetWidth(800);
	page.SetHeight(600);
	page.SetGradientMode(true);
	page.SetPDFMode(true);
	page.setPDFPath(CVornicString(L"page.pdf"));
	page.SetBackgroundColor(CVornicColor(0.5, 0.25, 0, 1));
	page.SetLinearGradient(1, 2, 3, 4, {{0.5, CVornicColor(0, 1, 0, 1)}});
	std::map<CVornicString, CVornicString> names{{CVornicString(L"a"), CVornicString(L"b")}};
	page.setFormTextBoxNamesDictionary(names);

	CVornicDesignerText* text = new CVornicDesignerText();
	text->SetHtml(CVornicString(L"<b>hi</b>"));
	text->SetLink(CVornicString(L"http://x"));
	text->SetLocation(3, 4);
	text->SetSize(30, 40);
	text->AddTextContainer(Runs({{L"hi", L"F"}}));
	page.AddComponent(text);
	page.GetFontsAndAllStringsUsingIt();
	CVornicDesignerImage* image = new CVornicDesignerImage();
	image->SetImage(CVornicString(L"pic.png"));
	image->SetIsBackgroundImage(true);
	image->SetPenColor(CVornicColor(0, 0, 1, 0.5));
	page.AddComponent(image);
	CVornicDesignerFormTextBox* box = new CVornicDesignerFormTextBox();
	box->setRectCustomID(CVornicString(L"id"));
	box->SetPenWidth(4);
	page.AddComponent(box);
	CVornicDesigner3DArea* area = new CVornicDesigner3DArea();
	CVornicString path(L"area.sim");
	area->setImagePath(path);
	page.AddComponent(area);
	CVornicDesignerLine* line = new CVornicDesignerLine();
	line->SetLocation(10, 10);
	line->SetEndPoint(20, 30);
	page.AddComponent(line);

	MemoryArchive writer(false);
	ASSERT_TRUE(page.ArchiveReadWrite(writer));
	MemoryArchive reader(true, writer.Bytes());
	CVornicDesignerDocument read;
	ASSERT_TRUE(read.ArchiveReadWrite(reader));
	EXPECT_EQ(reader.RemainingBytes(), 0u);

	EXPECT_EQ(read.DesignDPI(), 96);
	EXPECT_EQ(read.Width(), 800);
	EXPECT_TRUE(read.GradientMode());
	EXPECT_FALSE(read.PDFMode());
	EXPECT_TRUE(read.getPDFPath().IsEmpty());
	EXPECT_TRUE(read.getFormTextBoxNamesDictionary().empty());
	EXPECT_EQ(read.BackgroundColor(), CVornicColor(0.5, 0.25, 0, 1));
	ASSERT_EQ(read.GradientStops().size(), 1u);
	EXPECT_DOUBLE_EQ(read.GradientStops()[0].first, 0.5);
	ASSERT_EQ(read.GetComponents().size(), 5u);
	auto* text2 = dynamic_cast<CVornicDesignerText*>(read.GetComponents()[0].get());
	ASSERT_NE(text2, nullptr);
	EXPECT_EQ(text2->GetHtml(), CVornicString(L"<b>hi</b>"));
	EXPECT_EQ(text2->GetLink(), CVornicString(L"http://x"));
	EXPECT_EQ(text2->GetWidth(), 30);
	EXPECT_EQ(text2->GetY(), 4);
	EXPECT_TRUE(text2->GetTextContainer().empty());
	auto* image2 = dynamic_cast<CVornicDesignerImage*>(read.GetComponents()[1].get());
	ASSERT_NE(image2, nullptr);
	EXPECT_EQ(image2->GetImage(), CVornicString(L"pic.png"));
	EXPECT_TRUE(image2->IsBackgroundImage());
	EXPECT_EQ(image2->GetPenColor(), CVornicColor(0, 0, 1, 0.5));
	auto* box2 = dynamic_cast<CVornicDesignerFormTextBox*>(read.GetComponents()[2].get());
	ASSERT_NE(box2, nullptr);
	EXPECT_EQ(box2->GetPenWidth(), 4);
	EXPECT_TRUE(box2->rectCustomID().IsEmpty());
	auto* area2 = dynamic_cast<CVornicDesigner3DArea*>(read.GetComponents()[3].get());
	ASSERT_NE(area2, nullptr);
	EXPECT_EQ(area2->getImagePath(), path);
	auto* line2 = dynamic_cast<CVornicDesignerLine*>(read.GetComponents()[4].get());
	ASSERT_NE(line2, nullptr);
	EXPECT_EQ(line2->GetEndX(), 20);
	EXPECT_EQ(line2->GetEndY(), 30);
	// The stored map stays until it is rebuilt; without containers the rebuild empties it.
	EXPECT_EQ(read.GetFontsAndAllStringsUsingIt().size(), 0u);

	MemoryArchive old(false);
	old.SetVersion(10233);
	EXPECT_TRUE(page.ArchiveReadWrite(old));
	EXPECT_TRUE(text->ArchiveReadWrite(old));
	EXPECT_TRUE(old.Bytes().empty());

	// A factory copy starts unheld and shares nothing.
	CVornicArchivable* copy = CVornicArchivableFactory::GetInstance()->CreateArchivableCopy(*text);
	auto* typedCopy = dynamic_cast<CVornicDesignerText*>(copy);
	ASSERT_NE(typedCopy, nullptr);
	EXPECT_EQ(typedCopy->ReferenceCount(), 0);
	EXPECT_EQ(typedCopy->GetTextContainer().size(), 1u);
	delete copy;
}

TEST_F(Designer, DocumentReadsAsAPointerRecordAndRefusesTruncation)
{
	CVornicDesignerDocument* page = new CVornicDesignerDocument();
	page->AddComponent(new CVornicDesignerLabel());
	page->AddComponent(new CVornicDesignerRect());
	CVornicArchivable* object = page;
	MemoryArchive writer(false);
	ASSERT_TRUE(writer.ReadWrite(object));
	delete page;
	const std::vector<uint8_t>& bytes = writer.Bytes();
	MemoryArchive reader(true, bytes);
	CVornicArchivable* read = nullptr;
	ASSERT_TRUE(reader.ReadWrite(read));
	auto* document = dynamic_cast<CVornicDesignerDocument*>(read);
	ASSERT_NE(document, nullptr);
	EXPECT_EQ(document->GetComponents().size(), 2u);
	delete read;
	for (size_t cut = 0; cut < bytes.size(); cut += 5)
	{
		MemoryArchive shortReader(true, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
		CVornicArchivable* partial = nullptr;
		EXPECT_FALSE(shortReader.ReadWrite(partial)) << cut;
		delete partial;
	}
}
