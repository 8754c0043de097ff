// Browsing the footballers, buying and video-unlocking them, confirming the
// choice, and the outfit editor's panels and textures.
#include "MenuFixture.h"
#include "engine/render/Renderer.h"

using S = MainmenuHandler::MainStates;

namespace {
// The five controls that depend on whether the browsed player is owned, gathered so that one
// EXPECT_EQ compares them together.
struct View {
    bool lock, priceText, confirm, buy, video;
    bool operator==(const View&) const = default;
};
// The two states are exact opposites: a locked player shows everything but the confirm button, an
// owned one shows nothing else.
constexpr View kLocked{true, true, false, true, true};
constexpr View kOwned{false, false, true, false, false};
} // namespace

class PlayerFixture : public MenuFixture {
protected:
    MainmenuHandler* m = nullptr;
    // Coins are stored before the menu starts so that it starts with them. A second call in the
    // same test starts a new menu and replaces m.
    void Enter(int coins = 0) {
        prefs->SetInt("Coins", coins);
        m = StartMenu();
        m->VehicleSelection_State();
    }
    View Current() {
        return {m->Vehiclelock->activeSelf(), m->VehiclePriceText->enabled(), m->VehicleSelection->activeSelf(),
                m->vehicleBuyButton->activeSelf(), m->VehicleBuyVideoButton->activeSelf()};
    }
    // Returns a list, in ascending order, because two models can be visible at once when the saved
    // player is not the browsed one.
    std::vector<int> ModelsShown() {
        std::vector<int> out;
        for (size_t i = 0; i < m->vehicles.size(); ++i)
            if (m->vehicles[i]->activeSelf()) out.push_back(int(i));
        return out;
    }
};

TEST_F(PlayerFixture, BrowsingWrapsAroundAndShowsLockState) {
    Enter();
    EXPECT_EQ(ModelsShown(), std::vector<int>{0});
    EXPECT_EQ(Current(), kOwned);
    // The players are 0 to 3, so a step left from 0 lands on 3 and a step right from 3 returns to
    // 0.
    m->LeftVehicleSelection();
    EXPECT_EQ(m->VehiclesCount, 3);
    EXPECT_EQ(ModelsShown(), std::vector<int>{3});
    EXPECT_EQ(Current(), kLocked);
    EXPECT_EQ(m->VehiclePriceText->text, "1000");
    m->RightVehicleSelection();
    EXPECT_EQ(m->VehiclesCount, 0);
    EXPECT_EQ(Current(), kOwned);
    m->RightVehicleSelection();
    EXPECT_EQ(m->VehiclesCount, 1);
    EXPECT_EQ(m->VehiclePriceText->text, "300");
    EXPECT_EQ(Current(), kLocked);
}

TEST_F(PlayerFixture, BuyingAtExactlyThePriceAndOneCoinShort) {
    // 300 meets the price exactly and leaves 0, 299 is one short, and 500 leaves 200, which shows
    // that just the price is taken.
    struct Case { int coins; bool bought; };
    for (Case c : {Case{300, true}, Case{299, false}, Case{500, true}}) {
        SCOPED_TRACE(c.coins);
        // Each case starts from a fresh menu with player 1 locked at 300.
        prefs->SetInt("VehiclePrice1", 300);
        // A purchase changes both the price and the ownership key, so both are put back; otherwise
        // the case after a purchase would find the player owned.
        prefs->SetInt("Vehicle1", 0);
        Enter(c.coins);
        m->RightVehicleSelection(); // player 1
        // Taken after browsing, so that the comparison covers BuyVehicle alone.
        const auto before = prefs->all();
        m->BuyVehicle();
        if (c.bought) {
            EXPECT_EQ(Pref("Coins"), c.coins - 300);
            EXPECT_EQ(Pref("VehiclePrice1"), 0);
            EXPECT_EQ(Pref("Vehicle1"), 1);
            EXPECT_EQ(m->TotalPrice->text, std::to_string(c.coins - 300));
            EXPECT_EQ(Current(), kOwned);
            EXPECT_TRUE(Shown("UnlockVehiclePannel"));
            EXPECT_FALSE(Shown("NotEnoughCash"));
        } else {
            EXPECT_EQ(prefs->all(), before) << "nothing is written";
            EXPECT_TRUE(Shown("NotEnoughCash"));
            EXPECT_EQ(Current(), kLocked);
            // The message stays until the next browse.
            Frame();
            EXPECT_TRUE(Shown("NotEnoughCash"));
            m->RightVehicleSelection();
            EXPECT_FALSE(Shown("NotEnoughCash"));
        }
    }
}

TEST_F(PlayerFixture, BuyingAnOwnedPlayerSpendsNothing) {
    Enter(50);
    // Buying an owned player still ends as a success: the unlock panel appears, but the 50 coins
    // stay.
    m->BuyVehicle();
    EXPECT_EQ(Pref("Coins"), 50);
    EXPECT_EQ(Pref("Vehicle0"), 1);
    EXPECT_TRUE(Shown("UnlockVehiclePannel"));
}

TEST_F(PlayerFixture, PurchaseByClicksThenConfirmLeadsToModeSelection) {
    Enter(700);
    ASSERT_TRUE(Click("RightVehicleSelection"));
    ASSERT_TRUE(Click("RightVehicleSelection"));
    EXPECT_FALSE(Click("SelectVehicle")) << "the confirm button is hidden while locked";
    // Two steps right is player 2, who costs 600, so 700 coins leave 100.
    ASSERT_TRUE(Click("BuyVehicle"));
    EXPECT_EQ(Pref("Coins"), 100);
    ASSERT_TRUE(Click("CloseUnlockVehiclePannel"));
    EXPECT_FALSE(Shown("UnlockVehiclePannel"));
    ASSERT_TRUE(Click("SelectVehicle"));
    EXPECT_EQ(Pref("SelectedVehicle"), 2);
    EXPECT_EQ(m->_MainState, S::ModeSelection);
    EXPECT_TRUE(ModelsShown().empty());
}

TEST_F(PlayerFixture, VideoUnlockKeepsCoinsAndHidesTheMessage) {
    Enter(10);
    m->RightVehicleSelection();
    // 10 coins against a price of 300 must fail, so that the message is visible before the unlock
    // has to hide it. The unlock then writes the same two keys as a purchase.
    m->BuyVehicle();
    ASSERT_TRUE(Shown("NotEnoughCash"));
    m->UnlockWithWatchVideo1();
    EXPECT_FALSE(Shown("NotEnoughCash"));
    EXPECT_EQ(Pref("Coins"), 10);
    EXPECT_EQ(Pref("VehiclePrice1"), 0);
    EXPECT_EQ(Pref("Vehicle1"), 1);
    EXPECT_EQ(Current(), kOwned);
}

TEST_F(PlayerFixture, EntryShowsSavedAndBrowsedModelsWithTheBrowsedViewState) {
    prefs->SetInt("SelectedVehicle", 2);
    Enter();
    // Browsing starts at 0 whatever is saved, so models 2 and 0 are both visible. Leaving then
    // writes 0 over the saved 2 without any confirm.
    EXPECT_EQ(ModelsShown(), (std::vector<int>{0, 2}));
    EXPECT_EQ(Current(), kOwned) << "view state of the browsed player 0";
    // Leaving for mode selection stores the browsing index.
    m->ModeSelection_Sate();
    EXPECT_EQ(Pref("SelectedVehicle"), 0);
}

TEST_F(PlayerFixture, TopPanelTogglesKeepTheirOwnFlags) {
    Enter();
    auto& ph = m->_PlayerHandler;
    m->Football_Click();
    EXPECT_TRUE(ph._FootballPannel->activeSelf());
    m->Football_Click();
    EXPECT_FALSE(ph._FootballPannel->activeSelf());

    m->Football_Click(); // open, flag true
    m->Suiting_Click();  // hides the football panel, flag stays true
    EXPECT_TRUE(ph._SuitingPannel->activeSelf());
    EXPECT_FALSE(ph._FootballPannel->activeSelf());
    EXPECT_TRUE(m->Footballbool);
    // A click turns the flag and shows or hides the panel to match, without looking at whether the
    // panel is visible. The flag was still true, so this click makes it false, and one more is
    // needed to show the panel.
    m->Football_Click(); // only hides
    EXPECT_FALSE(ph._FootballPannel->activeSelf());
    EXPECT_FALSE(ph._SuitingPannel->activeSelf());
    m->Football_Click(); // shows again
    EXPECT_TRUE(ph._FootballPannel->activeSelf());
}

TEST_F(PlayerFixture, GarmentPanelsAndTextures) {
    Enter();
    auto& ph = m->_PlayerHandler;
    m->Shirt_Click();
    EXPECT_TRUE(ph.Shirt_Pannel->activeSelf());
    m->Gloves_Click();
    EXPECT_FALSE(ph.Shirt_Pannel->activeSelf());
    EXPECT_TRUE(ph.Gloves_Pannel->activeSelf());
    ASSERT_TRUE(Click("Select_Gloves:2"));
    EXPECT_EQ(ph.GlovesMaterial->mainTexture(), ph._GlovesTextures._Texture[2]);
    m->Select_Shocks(1);
    EXPECT_EQ(ph.SocksMaterial->mainTexture(), ph._SocksTextures._Texture[1]);
    m->Select_Football(2);
    EXPECT_EQ(ph._FootballMaterial->mainTexture(), ph._FootballTexture._Texture[2]);
    const auto shirt = ph.ShirtMaterial->mainTexture();
    m->Select_Shirt(17); // no such texture: unchanged, one log line
    EXPECT_EQ(ph.ShirtMaterial->mainTexture(), shirt);
    EXPECT_TRUE(LoggedContaining("no shirt texture 17"));
    for (auto* t : {&ph._ShirtTextures, &ph._PantTextures, &ph._ShoesTextures, &ph._GlovesTextures,
                    &ph._SocksTextures, &ph._FootballTexture})
        EXPECT_GE(t->_Texture.size(), 3u);
    // The footballer models wear the shared materials, so a choice dresses all of them.
    // (The shirt hangs on the model's rig, somewhere below the model's own object.)
    eng::Transform* shirtPart = nullptr;
    // Depth-first search with an explicit stack, so the shirt may hang at any depth. It ends at
    // the first part named Shirt or when the stack is empty; the assert below catches the second
    // case.
    std::vector<eng::Transform*> stack{&m->vehicles[1]->transform()};
    while (!stack.empty() && !shirtPart) {
        eng::Transform* t = stack.back();
        stack.pop_back();
        if (t->object().name() == "Shirt") shirtPart = t;
        for (auto* c : t->children()) stack.push_back(c);
    }
    ASSERT_NE(shirtPart, nullptr);
    // Compares the material object itself, not its look: a model with its own copy would miss
    // later texture changes made through ShirtMaterial.
    EXPECT_EQ(shirtPart->object().GetComponent<eng::MeshRenderer>()->sharedMaterial(), ph.ShirtMaterial);
}
