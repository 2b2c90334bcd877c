#pragma once
// A harbour-delta match (or another product's first match) on a table placed for real, with the
// readers the whole-match tests share: the rail's keys and labels, the card, and player orders
// straight into the battle.

#include "AppTestSupport.h"

#include "Contracts/GameCommand.h"
#include "Interaction/Command/CommandInterpreter.h"
#include "Interaction/Rail/RailLayout.h"
#include "Platform/Text/TextLabel.h"
#include "Simulation/Battle/Simulation.h"
#include "UI/RailView.h"
#include "UI/TutorialCardView.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Duskvane::Tests
{

// A harbour-delta match with the tutorial done, on a 1 m x 0.6 m table placed for real.
class PlacedMatch
{
public:
    explicit PlacedMatch(int32_t timeoutTicks = 0, App::ProductKind product = App::ProductKind::V3)
        : _game(Options(timeoutTicks, product))
    {
    }

    // Into the match, or into the tutorial's battle when `tutorial` is set.
    bool Start(bool tutorial = false)
    {
        if (!_game.RunUntil(SessionStage::Calibrating, 1.0))
        {
            return false;
        }
        if (_deckOff)
        {
            Game().DebugInputDeck(false);
        }
        if (!tutorial)
        {
            Game().Session().MarkTutorialDone();
        }
        Game().ApplyCalibration(SolvedTable(1.0, 0.6));
        if (!_game.RunUntil(tutorial ? SessionStage::Tutorial : SessionStage::Match, 1.0))
        {
            return false;
        }
        for (int i = 0; i < 72 && Game().Sim() == nullptr; ++i)
        {
            _game.Frame();
        }
        return Game().Sim() != nullptr;
    }

    // The command deck switched off, so that the rail keeps its own menu pages (with the deck on
    // they move onto the deck). Before Start.
    PlacedMatch& WithoutDeck()
    {
        _deckOff = true;
        return *this;
    }

    App::GameBootstrap& Game() noexcept { return _game.Game(); }
    TestGame& Host() noexcept { return _game; }
    const Simulation& Battle() { return dynamic_cast<const Simulation&>(*Game().Sim()); }

    // The ids and labels of the keys the rail view shows, in page order.
    std::vector<std::pair<int32_t, std::string>> RailKeys()
    {
        std::vector<std::pair<int32_t, std::string>> keys;
        for (const UI::RailView::Key* key : Game().Ui().Rail()->ActiveKeys())
        {
            keys.emplace_back(key->Spec.Id, key->Label != nullptr ? key->Label->Text() : std::string());
        }
        return keys;
    }
    std::optional<std::string> LabelOf(Interaction::RailButtonId id)
    {
        const UI::RailView::Key* key = Game().Ui().Rail()->FindShown(static_cast<int32_t>(id));
        if (key == nullptr)
        {
            return std::nullopt;
        }
        return key->Label != nullptr ? key->Label->Text() : std::string();
    }
    // The ids of the interpreter's page in layout order.
    std::vector<int32_t> PageIds()
    {
        const Interaction::RailLayout& rail = *Game().Interpreter()->Rail();
        const Interaction::RailPage page = Game().Interpreter()->Page();
        std::vector<int32_t> ids;
        for (int i = 0; i < rail.GetButtonCount(page); ++i)
        {
            ids.push_back(static_cast<int32_t>(rail.GetButton(page, i).Id));
        }
        return ids;
    }
    std::vector<int32_t> ShownIds()
    {
        std::vector<int32_t> ids;
        for (const auto& [id, label] : RailKeys())
        {
            ids.push_back(id);
        }
        return ids;
    }

    // The card's text while it shows, else none.
    std::optional<std::string> Card()
    {
        const UI::TutorialCardView* card = Game().Ui().Card();
        if (card == nullptr || !card->IsVisible() || card->Text() == nullptr)
        {
            return std::nullopt;
        }
        return card->Text()->Text();
    }

    // Player orders straight into the battle.
    RejectReason Submit(std::shared_ptr<const GameCommand> command)
    {
        return Game().Sink().Submit(std::move(command));
    }
    std::string NextId() { return "t-" + std::to_string(++_orders); }
    int32_t Sequence() const noexcept { return 1000 + _orders; }

private:
    bool _deckOff = false;
    GameOptions Options(int32_t timeoutTicks, App::ProductKind product)
    {
        if (timeoutTicks > 0)
        {
            _resources.SetTimeout("harbour-delta", timeoutTicks);
        }
        GameOptions options;
        options.Resources = _resources.Resources();
        options.AcceptCalibration = false;
        options.DebugBuild = true;
        options.Product = product;
        return options;
    }

    ResourceFixture _resources;
    TestGame _game;
    int32_t _orders = 0;
};

} // namespace Duskvane::Tests
